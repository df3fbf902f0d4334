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
<context>
    <name>DevWallet</name>
    <message>
        <source>Zvol heslo dlouhé 12 až 256 znaků.</source>
        <translation>Wähle ein Passwort mit 12 bis 256 Zeichen.</translation>
    </message>
    <message>
        <source>Úložiště klíče není dostupné.</source>
        <translation>Der Schlüsselspeicher ist nicht verfügbar.</translation>
    </message>
    <message>
        <source>Klíč už existuje nebo se právě vytváří.</source>
        <translation>Der Schlüssel existiert bereits oder wird gerade erstellt.</translation>
    </message>
    <message>
        <source>Vytvoření klíče selhalo.</source>
        <translation>Das Erstellen des Schlüssels ist fehlgeschlagen.</translation>
    </message>
    <message>
        <source>Šifrování klíče selhalo.</source>
        <translation>Das Verschlüsseln des Schlüssels ist fehlgeschlagen.</translation>
    </message>
    <message>
        <source>Zašifrovaný klíč se nepodařilo uložit.</source>
        <translation>Der verschlüsselte Schlüssel konnte nicht gespeichert werden.</translation>
    </message>
    <message>
        <source>Soubor klíče není dostupný.</source>
        <translation>Die Schlüsseldatei ist nicht verfügbar.</translation>
    </message>
    <message>
        <source>Soubor klíče je poškozený nebo patří jiné síti.</source>
        <translation>Die Schlüsseldatei ist beschädigt oder gehört zu einem anderen Netz.</translation>
    </message>
    <message>
        <source>Nesprávné heslo nebo poškozený klíč.</source>
        <translation>Falsches Passwort oder beschädigter Schlüssel.</translation>
    </message>
    <message>
        <source>Vytvoř, odemkni nebo zadej platnou testovací adresu VORN.</source>
        <translation>Erstelle, entsperre oder gib eine gültige VORN-Testadresse ein.</translation>
    </message>
    <message>
        <source>Použij adresu HTTPS nebo místní HTTP na 127.0.0.1 bez další cesty.</source>
        <translation>Verwende eine HTTPS-Adresse oder lokales HTTP auf 127.0.0.1 ohne weiteren Pfad.</translation>
    </message>
    <message>
        <source>Odpověď uzlu je příliš velká.</source>
        <translation>Die Antwort des Knotens ist zu groß.</translation>
    </message>
    <message>
        <source>Uzel neodpověděl platně. Zkontroluj připojení a adresu uzlu.</source>
        <translation>Der Knoten hat nicht gültig geantwortet. Prüfe die Verbindung und die Adresse des Knotens.</translation>
    </message>
    <message>
        <source>Odpověď neodpovídá testovací síti nebo sledované adrese.</source>
        <translation>Die Antwort passt nicht zum Testnetz oder zur beobachteten Adresse.</translation>
    </message>
    <message>
        <source>Snímek testovacího účtu je nedostupný.</source>
        <translation>Der Schnappschuss des Testkontos ist nicht verfügbar.</translation>
    </message>
    <message>
        <source>Odměna za těžbu</source>
        <translation>Mining-Belohnung</translation>
    </message>
    <message>
        <source>Odchozí převod</source>
        <translation>Ausgehende Überweisung</translation>
    </message>
    <message>
        <source>Příchozí převod</source>
        <translation>Eingehende Überweisung</translation>
    </message>
</context>
<context>
    <name>Runtime</name>
    <message>
        <source>Nastavení spuštění se systémem se nepodařilo uložit.</source>
        <translation>Die Einstellung zum Systemstart konnte nicht gespeichert werden.</translation>
    </message>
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
    <message>
        <source>Zvol heslo dlouhé 12 až 256 znaků.</source>
        <translation>Wähle ein Passwort mit 12 bis 256 Zeichen.</translation>
    </message>
    <message>
        <source>Úložiště klíče není dostupné.</source>
        <translation>Der Schlüsselspeicher ist nicht verfügbar.</translation>
    </message>
    <message>
        <source>Klíč už existuje nebo se právě vytváří.</source>
        <translation>Der Schlüssel existiert bereits oder wird gerade erstellt.</translation>
    </message>
    <message>
        <source>Vytvoření klíče selhalo.</source>
        <translation>Das Erstellen des Schlüssels ist fehlgeschlagen.</translation>
    </message>
    <message>
        <source>Šifrování klíče selhalo.</source>
        <translation>Das Verschlüsseln des Schlüssels ist fehlgeschlagen.</translation>
    </message>
    <message>
        <source>Zašifrovaný klíč se nepodařilo uložit.</source>
        <translation>Der verschlüsselte Schlüssel konnte nicht gespeichert werden.</translation>
    </message>
    <message>
        <source>Soubor klíče není dostupný.</source>
        <translation>Die Schlüsseldatei ist nicht verfügbar.</translation>
    </message>
    <message>
        <source>Soubor klíče je poškozený nebo patří jiné síti.</source>
        <translation>Die Schlüsseldatei ist beschädigt oder gehört zu einem anderen Netz.</translation>
    </message>
    <message>
        <source>Nesprávné heslo nebo poškozený klíč.</source>
        <translation>Falsches Passwort oder beschädigter Schlüssel.</translation>
    </message>
    <message>
        <source>Vytvoř, odemkni nebo zadej platnou testovací adresu VORN.</source>
        <translation>Erstelle, entsperre oder gib eine gültige VORN-Testadresse ein.</translation>
    </message>
    <message>
        <source>Použij adresu HTTPS nebo místní HTTP na 127.0.0.1 bez další cesty.</source>
        <translation>Verwende eine HTTPS-Adresse oder lokales HTTP auf 127.0.0.1 ohne weiteren Pfad.</translation>
    </message>
    <message>
        <source>Odpověď uzlu je příliš velká.</source>
        <translation>Die Antwort des Knotens ist zu groß.</translation>
    </message>
    <message>
        <source>Uzel neodpověděl platně. Zkontroluj připojení a adresu uzlu.</source>
        <translation>Der Knoten hat nicht gültig geantwortet. Prüfe die Verbindung und die Adresse des Knotens.</translation>
    </message>
    <message>
        <source>Odpověď neodpovídá testovací síti nebo sledované adrese.</source>
        <translation>Die Antwort passt nicht zum Testnetz oder zur beobachteten Adresse.</translation>
    </message>
    <message>
        <source>Snímek testovacího účtu je nedostupný.</source>
        <translation>Der Schnappschuss des Testkontos ist nicht verfügbar.</translation>
    </message>
    <message>
        <source>Odměna za těžbu</source>
        <translation>Mining-Belohnung</translation>
    </message>
    <message>
        <source>Odchozí převod</source>
        <translation>Ausgehende Überweisung</translation>
    </message>
    <message>
        <source>Příchozí převod</source>
        <translation>Eingehende Überweisung</translation>
    </message>
</context>
</TS>
