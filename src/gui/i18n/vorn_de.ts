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
    <name>AdsPage</name>
    <message>
        <source>Přijímat reklamy</source>
        <translation>Werbung empfangen</translation>
    </message>
    <message>
        <source>Zobrazovat i při zamčené peněžence</source>
        <translation>Auch bei gesperrter Geldbörse anzeigen</translation>
    </message>
    <message>
        <source>Minimální nabízená odměna za reklamu v VORN</source>
        <translation>Mindestens angebotene Vergütung pro Anzeige in VORN</translation>
    </message>
    <message>
        <source>Minimální odměna v VORN</source>
        <translation>Mindestvergütung in VORN</translation>
    </message>
    <message>
        <source>Maximum reklam za 24 hodin</source>
        <translation>Höchstzahl an Anzeigen pro 24 Stunden</translation>
    </message>
    <message>
        <source>Dobrovolné cílení podle země a regionu</source>
        <translation>Freiwillige Ausrichtung nach Land und Region</translation>
    </message>
    <message>
        <source>Kód země, např. CZ</source>
        <translation>Ländercode, z. B. CZ</translation>
    </message>
    <message>
        <source>Region</source>
        <translation>Region</translation>
    </message>
    <message>
        <source>Uložit nabídku</source>
        <translation>Angebot speichern</translation>
    </message>
    <message>
        <source>Hledám kampaně…</source>
        <translation>Suche Kampagnen…</translation>
    </message>
    <message>
        <source>Vyhledat schválenou kampaň</source>
        <translation>Genehmigte Kampagne suchen</translation>
    </message>
    <message>
        <source>Katalog ukazuje nabídky kampaní. Výplaty odměn VORN zatím nejsou aktivní.</source>
        <translation>Der Katalog zeigt Kampagnenangebote. Auszahlungen von VORN-Vergütungen sind noch nicht aktiv.</translation>
    </message>
</context>
<context>
    <name>AltarPage</name>
    <message>
        <source>Požehnání</source>
        <translation>Segen</translation>
    </message>
    <message>
        <source>Ať ti pool odpoví dřív než modlitba vyprchá.</source>
        <translation>Möge dein Pool antworten, bevor das Gebet verklingt.</translation>
    </message>
    <message>
        <source>Požehnání odesláno. Ať jsou tvé podíly platné.</source>
        <translation>Segen gesendet. Mögen deine Anteile gültig sein.</translation>
    </message>
    <message>
        <source>Kázání</source>
        <translation>Predigt</translation>
    </message>
    <message>
        <source>Krátké slovo z digitální kazatelny.</source>
        <translation>Ein kurzes Wort von der digitalen Kanzel.</translation>
    </message>
    <message>
        <source>Kázání dne: Kdo slíbil jistý výnos, ať jako první ukáže účet.</source>
        <translation>Predigt des Tages: Wer sichere Rendite versprach, zeige zuerst die Rechnung.</translation>
    </message>
    <message>
        <source>Očista</source>
        <translation>Reinigung</translation>
    </message>
    <message>
        <source>Smýt prach z neplatných podílů.</source>
        <translation>Den Staub ungültiger Anteile abwaschen.</translation>
    </message>
    <message>
        <source>Očista dokončena. Historie těžaře si své hříchy pamatuje.</source>
        <translation>Reinigung vollbracht. Das Protokoll des Miners erinnert sich an seine Sünden.</translation>
    </message>
    <message>
        <source>Vykoupení</source>
        <translation>Erlösung</translation>
    </message>
    <message>
        <source>Slavnostní návrat z říše odmítnutých podílů.</source>
        <translation>Feierliche Rückkehr aus dem Reich der abgelehnten Anteile.</translation>
    </message>
    <message>
        <source>Vykoupení přijato. Síťový poplatek zůstává smrtelný.</source>
        <translation>Erlösung empfangen. Die Netzwerkgebühr bleibt sterblich.</translation>
    </message>
    <message>
        <source>Digitální svíčka</source>
        <translation>Digitale Kerze</translation>
    </message>
    <message>
        <source>Zapálit malý plamen v knize.</source>
        <translation>Eine kleine Flamme im Buch entzünden.</translation>
    </message>
    <message>
        <source>Digitální svíčka hoří. Ať se data cestou neztratí.</source>
        <translation>Die digitale Kerze brennt. Mögen die Daten unterwegs nicht verloren gehen.</translation>
    </message>
    <message>
        <source>Dobrovolné satirické příspěvky autorovi VORN. Síťový poplatek uvidíš před potvrzením.</source>
        <translation>Freiwillige satirische Gaben an den Schöpfer von VORN. Die Netzwerkgebühr siehst du vor der Bestätigung.</translation>
    </message>
    <message>
        <source>Odemknout peněženku</source>
        <translation>Geldbörse entsperren</translation>
    </message>
    <message>
        <source>Zobrazit připravenou platbu</source>
        <translation>Vorbereitete Zahlung anzeigen</translation>
    </message>
    <message>
        <source>Přispět %1 VORN</source>
        <translation>%1 VORN beitragen</translation>
    </message>
</context>
<context>
    <name>BiblePage</name>
    <message>
        <source>Text knihy se nepodařilo načíst.</source>
        <translation>Der Text des Buches konnte nicht geladen werden.</translation>
    </message>
    <message>
        <source>Kniha · %1</source>
        <translation>Buch · %1</translation>
    </message>
    <message>
        <source>Předchozí kapitola</source>
        <translation>Vorheriges Kapitel</translation>
    </message>
    <message>
        <source>Kapitola %1 · %2</source>
        <translation>Kapitel %1 · %2</translation>
    </message>
    <message>
        <source>Další kapitola</source>
        <translation>Nächstes Kapitel</translation>
    </message>
    <message>
        <source>Pokračovat ve čtení</source>
        <translation>Weiterlesen</translation>
    </message>
    <message>
        <source>Vyber knihu</source>
        <translation>Buch wählen</translation>
    </message>
    <message>
        <source>Vyber kapitolu</source>
        <translation>Kapitel wählen</translation>
    </message>
    <message>
        <source>Hledat v seznamu</source>
        <translation>In der Liste suchen</translation>
    </message>
    <message>
        <source>Žádné výsledky</source>
        <translation>Keine Ergebnisse</translation>
    </message>
    <message>
        <source>Zavřít seznam</source>
        <translation>Liste schließen</translation>
    </message>
</context>
<context>
    <name>MiningPage</name>
    <message>
        <source>Algoritmus těžby</source>
        <translation>Mining-Algorithmus</translation>
    </message>
    <message>
        <source>Pool hlavní sítě VORN · %1</source>
        <translation>Pool des VORN-Hauptnetzes · %1</translation>
    </message>
    <message>
        <source>Pro zahájení těžby odemkni peněženku v Přehledu.</source>
        <translation>Entsperre die Geldbörse in der Übersicht, um mit dem Mining zu beginnen.</translation>
    </message>
    <message>
        <source>Těžba běží se zamčenou peněženkou.</source>
        <translation>Das Mining läuft bei gesperrter Geldbörse weiter.</translation>
    </message>
    <message>
        <source>Výplatní adresa</source>
        <translation>Auszahlungsadresse</translation>
    </message>
    <message>
        <source>Režim těžby</source>
        <translation>Mining-Modus</translation>
    </message>
    <message>
        <source>Společná těžba</source>
        <translation>Gemeinsames Mining</translation>
    </message>
    <message>
        <source>Mobilní profil RandomX</source>
        <translation>Mobiles RandomX-Profil</translation>
    </message>
    <message>
        <source>Auto</source>
        <translation>Auto</translation>
    </message>
    <message>
        <source>Vyvážený · light + JIT</source>
        <translation>Ausgewogen · light + JIT</translation>
    </message>
    <message>
        <source>Auto: light, nejvýše 2 vlákna a 35 %. Light: nejvýše 35 %. Vyvážený: nejvýše 60 %. Fast: celý dataset, nejvýše 60 %. Turbo: celý dataset s tebou zvoleným limitem. Nižší vlastní limit platí vždy.</source>
        <translation>Auto: light, höchstens 2 Threads und 35 %. Light: höchstens 35 %. Ausgewogen: höchstens 60 %. Fast: voller Datensatz, höchstens 60 %. Turbo: voller Datensatz mit deinem eigenen Limit. Ein niedrigeres eigenes Limit gilt immer.</translation>
    </message>
    <message>
        <source>Celý dataset potřebuje přibližně 2080 MiB plus 256 MiB cache, paměť vláken a rezervu systému. Při nedostatku paměti se použije light režim. JIT se zapne jen tam, kde ho zařízení podporuje.</source>
        <translation>Der volle Datensatz braucht etwa 2080 MiB plus 256 MiB Cache, Thread-Speicher und eine Systemreserve. Bei zu wenig Speicher wird der Light-Modus verwendet. JIT wird nur eingeschaltet, wo das Gerät es unterstützt.</translation>
    </message>
    <message>
        <source>Vlákna CPU</source>
        <translation>CPU-Threads</translation>
    </message>
    <message>
        <source>Vytížení na vlákno (%)</source>
        <translation>Auslastung pro Thread (%)</translation>
    </message>
    <message>
        <source>Zastavit těžbu</source>
        <translation>Mining stoppen</translation>
    </message>
    <message>
        <source>Spustit těžbu</source>
        <translation>Mining starten</translation>
    </message>
    <message>
        <source>Příprava RandomX · %1 % · lze zastavit</source>
        <translation>RandomX-Vorbereitung · %1 % · kann gestoppt werden</translation>
    </message>
    <message>
        <source>Skutečný režim: %1 · %2 · %3 vláken · limit %4 %</source>
        <translation>Tatsächlicher Modus: %1 · %2 · %3 Threads · Limit %4 %</translation>
    </message>
    <message>
        <source>interpret</source>
        <translation>Interpreter</translation>
    </message>
    <message>
        <source>Teplotní stav zařízení není dostupný.</source>
        <translation>Der Temperaturstatus des Geräts ist nicht verfügbar.</translation>
    </message>
    <message>
        <source>Teplotní stav Android: %1 / 6</source>
        <translation>Android-Temperaturstatus: %1 / 6</translation>
    </message>
    <message>
        <source>Výkon · %1 H/s</source>
        <translation>Leistung · %1 H/s</translation>
    </message>
    <message>
        <source>Přijaté podíly · %1</source>
        <translation>Akzeptierte Anteile · %1</translation>
    </message>
    <message>
        <source>Odmítnuté podíly · %1</source>
        <translation>Abgelehnte Anteile · %1</translation>
    </message>
    <message>
        <source>Hlášky těžaře</source>
        <translation>Meldungen des Miners</translation>
    </message>
    <message>
        <source>Po spuštění se zde zobrazí odpovědi poolu.</source>
        <translation>Nach dem Start erscheinen hier die Antworten des Pools.</translation>
    </message>
</context>
<context>
    <name>NodePage</name>
    <message>
        <source>Peněženka může provozovat vlastní ověřený uzel. Stažení probíhá z GitHubu a před spuštěním se kontroluje podpis vydavatele i obsah balíku.</source>
        <translation>Die Geldbörse kann einen eigenen geprüften Knoten betreiben. Der Download erfolgt von GitHub, und vor dem Start werden die Signatur des Herausgebers und der Paketinhalt geprüft.</translation>
    </message>
    <message>
        <source>Pro tento systém zatím není podepsaný balík VORN uzlu. Tato peněženka může dál používat dostupné vzdálené uzly.</source>
        <translation>Für dieses System gibt es noch kein signiertes VORN-Knotenpaket. Diese Geldbörse kann weiter die verfügbaren entfernten Knoten nutzen.</translation>
    </message>
    <message>
        <source>Verze uzlu %1</source>
        <translation>Knotenversion %1</translation>
    </message>
    <message>
        <source>Bloky: %1 / %2 · dostupné uzly: %3</source>
        <translation>Blöcke: %1 / %2 · erreichbare Knoten: %3</translation>
    </message>
    <message>
        <source>Ověřit nové vydání a spustit uzel</source>
        <translation>Neue Version prüfen und Knoten starten</translation>
    </message>
    <message>
        <source>Stáhnout a spustit vlastní uzel</source>
        <translation>Eigenen Knoten herunterladen und starten</translation>
    </message>
    <message>
        <source>Spustit už nainstalovaný uzel</source>
        <translation>Installierten Knoten starten</translation>
    </message>
    <message>
        <source>Zastavit uzel a vypnout jeho automatický start</source>
        <translation>Knoten stoppen und seinen automatischen Start ausschalten</translation>
    </message>
    <message>
        <source>Spouštět vlastní uzel s peněženkou</source>
        <translation>Eigenen Knoten mit der Geldbörse starten</translation>
    </message>
    <message>
        <source>Spouštět peněženku se systémem</source>
        <translation>Geldbörse mit dem System starten</translation>
    </message>
    <message>
        <source>Ostatní VORN uzly</source>
        <translation>Andere VORN-Knoten</translation>
    </message>
    <message>
        <source>Ulož známé veřejné VORN peer adresy, každou na samostatný řádek. Pro spojení při výpadku Tavrin přidej také uzel provozovaný na jiném serveru. Úplná kola blockchainu vždy ověřuje místní uzel.</source>
        <translation>Speichere bekannte öffentliche VORN-Peer-Adressen, jede in einer eigenen Zeile. Damit die Verbindung bei einem Ausfall von Tavrin bleibt, füge auch einen Knoten auf einem anderen Server hinzu. Vollständige Blockchain-Runden prüft immer der lokale Knoten.</translation>
    </message>
    <message>
        <source>Nabízet veřejná data uzlu ostatním</source>
        <translation>Öffentliche Daten des Knotens anderen anbieten</translation>
    </message>
    <message>
        <source>Port veřejného peer spojení</source>
        <translation>Port der öffentlichen Peer-Verbindung</translation>
    </message>
    <message>
        <source>Sdílí se veřejný blockchain a ověřené transakce. Soukromé RPC peněženky zůstává pouze na tomto zařízení. Pro příchozí spojení z internetu může být potřeba povolit zvolený port v routeru.</source>
        <translation>Geteilt werden die öffentliche Blockchain und geprüfte Transaktionen. Das private RPC der Geldbörse bleibt nur auf diesem Gerät. Für eingehende Verbindungen aus dem Internet muss der gewählte Port eventuell im Router freigegeben werden.</translation>
    </message>
    <message>
        <source>Uložit síť uzlů</source>
        <translation>Knotennetz speichern</translation>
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
<context>
    <name>StakingPage</name>
    <message>
        <source>Aktivace stakingu od bloku %1</source>
        <translation>Staking-Aktivierung ab Block %1</translation>
    </message>
    <message>
        <source>Výška hlavní sítě zatím není dostupná.</source>
        <translation>Die Blockhöhe des Hauptnetzes ist nicht verfügbar.</translation>
    </message>
    <message>
        <source>Do aktivace zbývá bloků %1.</source>
        <translation>Noch %1 Blöcke bis zur Aktivierung.</translation>
    </message>
    <message>
        <source>Počkej na dosynchronizování peněženky.</source>
        <translation>Warte, bis die Wallet vollständig synchronisiert ist.</translation>
    </message>
    <message>
        <source>Staking je aktivní.</source>
        <translation>Staking ist aktiv.</translation>
    </message>
    <message>
        <source>Načti vklady a ověř dostupnost stakingu.</source>
        <translation>Lade deine Einlagen und prüfe, ob Staking verfügbar ist.</translation>
    </message>
    <message>
        <source>Načíst moje vklady</source>
        <translation>Meine Einlagen laden</translation>
    </message>
    <message>
        <source>Nejprve dokonči rozpracovanou platbu v kapitole Odeslat.</source>
        <translation>Schließe zuerst die vorbereitete Zahlung im Kapitel Senden ab.</translation>
    </message>
    <message>
        <source>Nový vklad</source>
        <translation>Neue Einlage</translation>
    </message>
    <message>
        <source>Částka v VORN</source>
        <translation>Betrag in VORN</translation>
    </message>
    <message>
        <source>Doba vkladu</source>
        <translation>Laufzeit</translation>
    </message>
    <message>
        <source>Doba vkladu · %1 dní</source>
        <translation>Laufzeit · %1 Tage</translation>
    </message>
    <message>
        <source>Zkontrolovat vklad</source>
        <translation>Einlage prüfen</translation>
    </message>
    <message>
        <source>Moje vklady</source>
        <translation>Meine Einlagen</translation>
    </message>
    <message>
        <source>Zatím nemáš žádný vklad.</source>
        <translation>Du hast noch keine Einlagen.</translation>
    </message>
    <message>
        <source>%1 VORN · %2 dní</source>
        <translation>%1 VORN · %2 Tage</translation>
    </message>
    <message>
        <source>Vybráno</source>
        <translation>Ausgezahlt</translation>
    </message>
    <message>
        <source>Zkontrolovat výběr</source>
        <translation>Auszahlung prüfen</translation>
    </message>
    <message>
        <source>Vklad · %1 VORN na %2 dní</source>
        <translation>Einlage · %1 VORN für %2 Tage</translation>
    </message>
    <message>
        <source>Výběr vkladu · jistina %1 VORN</source>
        <translation>Auszahlung · Einlage von %1 VORN</translation>
    </message>
    <message>
        <source>Síťový poplatek · %1 VORN</source>
        <translation>Netzwerkgebühr · %1 VORN</translation>
    </message>
    <message>
        <source>Při výběru před koncem sjednané doby se odměna nevyplatí.</source>
        <translation>Bei einer Auszahlung vor Laufzeitende entfällt die Belohnung.</translation>
    </message>
    <message>
        <source>Zopakovat předání transakce</source>
        <translation>Diese Transaktion erneut übermitteln</translation>
    </message>
    <message>
        <source>Potvrdit a odeslat</source>
        <translation>Bestätigen und senden</translation>
    </message>
    <message>
        <source>Zrušit</source>
        <translation>Abbrechen</translation>
    </message>
</context>
<context>
    <name>SettingsPage</name>
    <message>
        <source>Aktualizace peněženky</source>
        <translation>Wallet-Updates</translation>
    </message>
    <message>
        <source>Nainstalovaná verze %1</source>
        <translation>Installierte Version %1</translation>
    </message>
    <message>
        <source>Automaticky hledat a stahovat aktualizace</source>
        <translation>Automatisch nach Updates suchen und sie herunterladen</translation>
    </message>
    <message>
        <source>Automaticky hledat aktualizace</source>
        <translation>Automatisch nach Updates suchen</translation>
    </message>
    <message>
        <source>Zkontrolovat aktualizace</source>
        <translation>Nach Updates suchen</translation>
    </message>
    <message>
        <source>Je dostupná verze %1.</source>
        <translation>Version %1 ist verfügbar.</translation>
    </message>
    <message>
        <source>Otevřít oficiální stažení</source>
        <translation>Offizielle Downloads öffnen</translation>
    </message>
    <message>
        <source>Nainstalovat ověřenou aktualizaci</source>
        <translation>Verifiziertes Update installieren</translation>
    </message>
    <message>
        <source>Stáhnout ověřenou aktualizaci</source>
        <translation>Verifiziertes Update herunterladen</translation>
    </message>
    <message>
        <source>Spustit peněženku se systémem</source>
        <translation>Wallet bei Anmeldung starten</translation>
    </message>
    <message>
        <source>Spustit těžbu po startu peněženky</source>
        <translation>Mining beim Wallet-Start einschalten</translation>
    </message>
    <message>
        <source>Těžba se spustí i se zamčenou peněženkou. Použije uloženou veřejnou adresu.</source>
        <translation>Mining startet bei gesperrter Wallet mit der gespeicherten öffentlichen Adresse.</translation>
    </message>
    <message>
        <source>Odemkni peněženku jednou, aby se uložila její veřejná adresa pro těžbu.</source>
        <translation>Wallet einmal entsperren, um die öffentliche Mining-Adresse zu speichern.</translation>
    </message>
    <message>
        <source>Oznámení a zvuky</source>
        <translation>Benachrichtigungen und Töne</translation>
    </message>
    <message>
        <source>Upozornit na příchozí platbu</source>
        <translation>Über Zahlungseingänge informieren</translation>
    </message>
    <message>
        <source>Zvuk oznámení</source>
        <translation>Benachrichtigungston</translation>
    </message>
    <message>
        <source>Vybrat vlastní zvuk</source>
        <translation>Eigene Tondatei auswählen</translation>
    </message>
    <message>
        <source>Vybraný zvuk: vlastní soubor</source>
        <translation>Ausgewählter Ton: eigene Datei</translation>
    </message>
    <message>
        <source>Vybraný zvuk: VORN</source>
        <translation>Ausgewählter Ton: VORN</translation>
    </message>
    <message>
        <source>Použít zvuk VORN</source>
        <translation>VORN-Ton verwenden</translation>
    </message>
    <message>
        <source>Vyzkoušet oznámení</source>
        <translation>Benachrichtigung testen</translation>
    </message>
    <message>
        <source>Oznámení jsou zobrazena v otevřené desktopové aplikaci. Po ukončení peněženky nejsou doručována.</source>
        <translation>Benachrichtigungen erscheinen in der laufenden Desktop-App. Nach dem Beenden der Wallet werden sie nicht zugestellt.</translation>
    </message>
    <message>
        <source>Zvuk (*.wav *.mp3 *.ogg *.flac *.m4a)</source>
        <translation>Audio (*.wav *.mp3 *.ogg *.flac *.m4a)</translation>
    </message>
    <message>
        <source>Automaticky přehrát zvuk nové platby</source>
        <translation>Ton neuer Zahlungen automatisch abspielen</translation>
    </message>
    <message>
        <source>Vlastní VORN uzel</source>
        <translation>Eigener VORN-Knoten</translation>
    </message>
    <message>
        <source>Reklamy</source>
        <translation>Werbung</translation>
    </message>
    <message>
        <source>Jazyk</source>
        <translation>Sprache</translation>
    </message>
    <message>
        <source>Povolit snímky obrazovky</source>
        <translation>Screenshots erlauben</translation>
    </message>
</context>
<context>
    <name>MobileSettings</name>
    <message>
        <source>Oznámení a zvuky</source>
        <translation>Benachrichtigungen und Töne</translation>
    </message>
    <message>
        <source>Upozornit na příchozí platbu</source>
        <translation>Über Zahlungseingänge informieren</translation>
    </message>
    <message>
        <source>Zvuk oznámení</source>
        <translation>Benachrichtigungston</translation>
    </message>
    <message>
        <source>Vybrat vlastní zvuk</source>
        <translation>Eigene Tondatei auswählen</translation>
    </message>
    <message>
        <source>Vybraný zvuk: vlastní soubor</source>
        <translation>Ausgewählter Ton: eigene Datei</translation>
    </message>
    <message>
        <source>Vybraný zvuk: VORN</source>
        <translation>Ausgewählter Ton: VORN</translation>
    </message>
    <message>
        <source>Vybraný zvuk: systémový</source>
        <translation>Ausgewählter Ton: Systemstandard</translation>
    </message>
    <message>
        <source>Použít zvuk VORN</source>
        <translation>VORN-Ton verwenden</translation>
    </message>
    <message>
        <source>Obnovit systémový zvuk</source>
        <translation>Systemton wiederherstellen</translation>
    </message>
    <message>
        <source>Vyzkoušet oznámení</source>
        <translation>Benachrichtigung testen</translation>
    </message>
    <message>
        <source>Povolit oznámení v Androidu</source>
        <translation>Benachrichtigungen in Android erlauben</translation>
    </message>
    <message>
        <source>Zabezpečení peněženky</source>
        <translation>Wallet-Sicherheit</translation>
    </message>
    <message>
        <source>Nejdřív vytvoř nebo obnov peněženku.</source>
        <translation>Erstelle zuerst eine Wallet oder stelle sie wieder her.</translation>
    </message>
    <message>
        <source>V Androidu nejdřív zaregistruj otisk nebo jinou silnou biometrii.</source>
        <translation>Registriere zuerst einen Fingerabdruck oder ein anderes starkes biometrisches Merkmal in Android.</translation>
    </message>
    <message>
        <source>Telefon neposkytuje silnou biometrii pro odemčení peněženky.</source>
        <translation>Das Telefon bietet keine starke Biometrie zum Entsperren der Wallet.</translation>
    </message>
    <message>
        <source>Biometrie je dočasně nedostupná. Zkontroluj zabezpečení telefonu.</source>
        <translation>Biometrie ist vorübergehend nicht verfügbar. Prüfe die Sicherheitseinstellungen des Telefons.</translation>
    </message>
    <message>
        <source>Otevřít zabezpečení telefonu</source>
        <translation>Sicherheitseinstellungen öffnen</translation>
    </message>
    <message>
        <source>Vypnout biometrický zámek</source>
        <translation>Biometrische Sperre deaktivieren</translation>
    </message>
    <message>
        <source>Zapnout biometrický zámek</source>
        <translation>Biometrische Sperre aktivieren</translation>
    </message>
    <message>
        <source>Šifrovaná NFC záloha</source>
        <translation>Verschlüsselte NFC-Sicherung</translation>
    </message>
    <message>
        <source>K obnově na jiném telefonu potřebuješ kartu a její samostatné heslo. Pro zápis použij prázdnou NDEF kartu.</source>
        <translation>Für die Wiederherstellung auf einem anderen Telefon brauchst du die Karte und ihre Passphrase. Verwende zum Sichern eine leere NDEF-Karte.</translation>
    </message>
    <message>
        <source>Zálohovat 25 slov na NFC kartu</source>
        <translation>25 Wiederherstellungswörter auf NFC-Karte sichern</translation>
    </message>
    <message>
        <source>Obnovit peněženku z NFC karty</source>
        <translation>Wallet von NFC-Karte wiederherstellen</translation>
    </message>
    <message>
        <source>Heslo peněženky</source>
        <translation>Wallet-Passwort</translation>
    </message>
    <message>
        <source>Nové heslo peněženky</source>
        <translation>Neues Wallet-Passwort</translation>
    </message>
    <message>
        <source>Zopakuj nové heslo</source>
        <translation>Neues Passwort wiederholen</translation>
    </message>
    <message>
        <source>Heslo ke kartě (alespoň 12 znaků)</source>
        <translation>Kartenpassphrase (mindestens 12 Zeichen)</translation>
    </message>
    <message>
        <source>Zopakuj heslo ke kartě</source>
        <translation>Kartenpassphrase wiederholen</translation>
    </message>
    <message>
        <source>Pokračovat</source>
        <translation>Weiter</translation>
    </message>
    <message>
        <source>Zadaná hesla se neshodují.</source>
        <translation>Die Passwörter stimmen nicht überein.</translation>
    </message>
    <message>
        <source>Zrušit</source>
        <translation>Abbrechen</translation>
    </message>
</context>
<context>
    <name>ConfessionalPage</name>
    <message>
        <source>Místnost</source>
        <translation>Raum</translation>
    </message>
    <message>
        <source>Vstoupit</source>
        <translation>Betreten</translation>
    </message>
    <message>
        <source>Odejít</source>
        <translation>Verlassen</translation>
    </message>
    <message>
        <source>%1 · Online %2</source>
        <translation>%1 · Online %2</translation>
    </message>
    <message>
        <source>Nahlásit</source>
        <translation>Melden</translation>
    </message>
    <message>
        <source>Veřejná zpráva</source>
        <translation>Öffentliche Nachricht</translation>
    </message>
    <message>
        <source>Odeslat zprávu</source>
        <translation>Nachricht senden</translation>
    </message>
</context>
</TS>
