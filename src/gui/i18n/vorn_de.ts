<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE" sourcelanguage="cs">
<context>
    <name>DesktopStartup</name>
    <message>
        <source>Nastavení spuštění se systémem se nepodařilo uložit.</source>
        <translation>Die Einstellung zum Systemstart konnte nicht gespeichert werden.</translation>
    </message>
</context>
<context>
    <name>MobileTools</name>
    <message>
        <source>Vybraný zvuk oznámení se nepodařilo přehrát.</source>
        <translation>Der gewählte Benachrichtigungston konnte nicht abgespielt werden.</translation>
    </message>
    <message>
        <source>VORN: zkušební oznámení platby</source>
        <translation>VORN: Test-Zahlungsbenachrichtigung</translation>
    </message>
    <message>
        <source>Heslo peněženky nesouhlasí.</source>
        <translation>Das Passwort der Geldbörse stimmt nicht.</translation>
    </message>
    <message>
        <source>Zvol podporovaný místní zvukový soubor do 20 MB.</source>
        <translation>Wähle eine unterstützte lokale Audiodatei bis 20 MB.</translation>
    </message>
    <message>
        <source>VORN: nová příchozí platba</source>
        <translation>VORN: neue eingehende Zahlung</translation>
    </message>
    <message>
        <source>Obrázek neobsahuje jediný čitelný QR kód adresy VORN.</source>
        <translation>Das Bild enthält nicht genau einen lesbaren QR-Code einer VORN-Adresse.</translation>
    </message>
</context>
<context>
    <name>Wallet</name>
    <message>
        <source>Zadej adresu příjemce pro koncept.</source>
        <translation>Gib die Adresse des Empfängers für den Entwurf ein.</translation>
    </message>
    <message>
        <source>Poznámka může mít nejvýše 280 znaků.</source>
        <translation>Die Notiz darf höchstens 280 Zeichen haben.</translation>
    </message>
    <message>
        <source>Zadej částku s nejvýše osmi desetinnými místy.</source>
        <translation>Gib einen Betrag mit höchstens acht Nachkommastellen ein.</translation>
    </message>
    <message>
        <source>Částka překračuje rozsah peněženky.</source>
        <translation>Der Betrag übersteigt den Bereich der Geldbörse.</translation>
    </message>
    <message>
        <source>Zadej kladnou částku.</source>
        <translation>Gib einen positiven Betrag ein.</translation>
    </message>
</context>
<context>
    <name>WalletUpdates</name>
    <message>
        <source>Pro tuto platformu není dostupný kanál aktualizací.</source>
        <translation>Für diese Plattform ist kein Aktualisierungskanal verfügbar.</translation>
    </message>
    <message>
        <source>Kontroluji aktualizace…</source>
        <translation>Suche nach Aktualisierungen…</translation>
    </message>
    <message>
        <source>Vydání se nepodařilo ověřit. Zkus to znovu.</source>
        <translation>Die Version konnte nicht geprüft werden. Versuche es erneut.</translation>
    </message>
    <message>
        <source>Novější verze peněženky není dostupná.</source>
        <translation>Keine neuere Version der Geldbörse verfügbar.</translation>
    </message>
    <message>
        <source>Stránku vydání se nepodařilo otevřít.</source>
        <translation>Die Versionsseite konnte nicht geöffnet werden.</translation>
    </message>
    <message>
        <source>Ověřená aktualizace je připravena.</source>
        <translation>Eine geprüfte Aktualisierung ist bereit.</translation>
    </message>
    <message>
        <source>Stažení nebo ověření podpisu aktualizace selhalo.</source>
        <translation>Herunterladen der Aktualisierung oder Prüfen ihrer Signatur ist fehlgeschlagen.</translation>
    </message>
</context>
<context>
    <name>WalletAds</name>
    <message>
        <source>Denní limit reklam je vyčerpán.</source>
        <translation>Das tägliche Werbelimit ist erreicht.</translation>
    </message>
    <message>
        <source>Katalog reklam VORN teď není dostupný.</source>
        <translation>Der VORN-Werbekatalog ist gerade nicht verfügbar.</translation>
    </message>
    <message>
        <source>Katalog reklam VORN nelze načíst.</source>
        <translation>Der VORN-Werbekatalog kann nicht gelesen werden.</translation>
    </message>
    <message>
        <source>Pro tvoje nastavení teď není schválená kampaň.</source>
        <translation>Für deine Einstellungen gibt es gerade keine genehmigte Kampagne.</translation>
    </message>
    <message>
        <source>Ověř odměnu, denní limit a dvoupísmenný kód země.</source>
        <translation>Prüfe die Belohnung, das Tageslimit und den zweibuchstabigen Ländercode.</translation>
    </message>
    <message>
        <source>Nabídka pro příjem reklam byla uložena.</source>
        <translation>Das Werbeangebot wurde gespeichert.</translation>
    </message>
</context>
</TS>
