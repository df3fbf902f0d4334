<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE" sourcelanguage="cs">
<context>
    <name>VornPeer</name>
    <message>
        <source>Místní uzel není spuštěn.</source>
        <translation>Der lokale Knoten läuft nicht.</translation>
    </message>
    <message>
        <source>Ověřuji místní uzel a spojení s peery…</source>
        <translation>Lokaler Knoten und Verbindung zu Peers werden geprüft…</translation>
    </message>
    <message>
        <source>Sdílení uzlu je vypnuté.</source>
        <translation>Das Teilen des Knotens ist ausgeschaltet.</translation>
    </message>
    <message>
        <source>Komunitní VORN peer naslouchá na portu %1.</source>
        <translation>Der VORN-Community-Peer lauscht auf Port %1.</translation>
    </message>
    <message>
        <source>Port komunitního uzlu nelze otevřít.</source>
        <translation>Der Port des Community-Knotens kann nicht geöffnet werden.</translation>
    </message>
    <message>
        <source>Místní uzel má jinou síť nebo pravidla.</source>
        <translation>Der lokale Knoten hat ein anderes Netzwerk oder andere Regeln.</translation>
    </message>
    <message>
        <source>Nesouhlasí genesis místního uzlu.</source>
        <translation>Die Genesis des lokalen Knotens stimmt nicht überein.</translation>
    </message>
    <message>
        <source>Místní hlavička není platná.</source>
        <translation>Der lokale Header ist ungültig.</translation>
    </message>
    <message>
        <source>Čekám na ověřitelného VORN peera. Zkontrolujte adresy a připojení.</source>
        <translation>Warte auf einen prüfbaren VORN-Peer. Prüfe die Adressen und die Verbindung.</translation>
    </message>
    <message>
        <source>Ověřuji a stahuji celá HTP kola…</source>
        <translation>Vollständige HTP-Runden werden geprüft und heruntergeladen…</translation>
    </message>
    <message>
        <source>Místní řetězec je ověřený a aktuální.</source>
        <translation>Die lokale Kette ist geprüft und aktuell.</translation>
    </message>
    <message>
        <source>Společný předek není na hranici úplného HTP kola.</source>
        <translation>Der gemeinsame Vorfahre liegt nicht an der Grenze einer vollständigen HTP-Runde.</translation>
    </message>
    <message>
        <source>Nezávisle ověřená práce nebo vrchol řetězce nesouhlasí.</source>
        <translation>Die unabhängig geprüfte Arbeit oder die Kettenspitze stimmt nicht überein.</translation>
    </message>
    <message>
        <source>Peer vrátil neúplné HTP kolo nebo změnil větev.</source>
        <translation>Der Peer hat eine unvollständige HTP-Runde geliefert oder den Zweig gewechselt.</translation>
    </message>
    <message>
        <source>Větev překročila bezpečné okno 512 kol / 64 MiB.</source>
        <translation>Der Zweig hat das sichere Fenster von 512 Runden / 64 MiB überschritten.</translation>
    </message>
    <message>
        <source>Peer změnil rozpracovanou větev.</source>
        <translation>Der Peer hat den begonnenen Zweig gewechselt.</translation>
    </message>
    <message>
        <source>Nesouhlasí potvrzení místního zápisu HTP kola.</source>
        <translation>Die Bestätigung des lokalen Schreibens der HTP-Runde stimmt nicht überein.</translation>
    </message>
    <message>
        <source>Ověřuji HTP kola: %1 / %2 bloků.</source>
        <translation>HTP-Runden werden geprüft: %1 / %2 Blöcke.</translation>
    </message>
    <message>
        <source>Odpověď překročila bezpečný limit.</source>
        <translation>Die Antwort hat das sichere Limit überschritten.</translation>
    </message>
    <message>
        <source>Uzel neodpověděl včas nebo požadavek odmítl.</source>
        <translation>Der Knoten hat nicht rechtzeitig geantwortet oder die Anfrage abgelehnt.</translation>
    </message>
    <message>
        <source>Nesouhlasí identita záložního uzlu.</source>
        <translation>Die Identität des Ersatzknotens stimmt nicht überein.</translation>
    </message>
    <message>
        <source>Neplatná odpověď uzlu.</source>
        <translation>Ungültige Antwort des Knotens.</translation>
    </message>
    <message>
        <source>Místní uzel není připojen.</source>
        <translation>Der lokale Knoten ist nicht verbunden.</translation>
    </message>
    <message>
        <source>Peer má jinou síť, genesis nebo pravidla.</source>
        <translation>Der Peer hat ein anderes Netzwerk, eine andere Genesis oder andere Regeln.</translation>
    </message>
    <message>
        <source>Neplatná místní hlavička.</source>
        <translation>Der lokale Header ist ungültig.</translation>
    </message>
    <message>
        <source>Peer vrátil neplatnou hlavičku.</source>
        <translation>Der Peer lieferte einen ungültigen Header.</translation>
    </message>
    <message>
        <source>Místní VORN uzel požadavek neověřil.</source>
        <translation>Der lokale VORN-Knoten hat die Anfrage nicht bestätigt.</translation>
    </message>
    <message>
        <source>Místní VORN uzel požadavek odmítl.</source>
        <translation>Der lokale VORN-Knoten hat die Anfrage abgelehnt.</translation>
    </message>
</context>
<context>
    <name>VornNodeHost</name>
    <message>
        <source>Ověřený uzel je připravený ke spuštění.</source>
        <translation>Der geprüfte Knoten ist startbereit.</translation>
    </message>
    <message>
        <source>Vlastní VORN uzel ještě není nainstalovaný.</source>
        <translation>Der eigene VORN-Knoten ist noch nicht installiert.</translation>
    </message>
    <message>
        <source>Pro tento systém zatím není ověřený VORN uzel.</source>
        <translation>Für dieses System gibt es noch keinen geprüften VORN-Knoten.</translation>
    </message>
    <message>
        <source>Uložený balík uzlu neprošel kontrolou. Stahuji ověřenou náhradu…</source>
        <translation>Das gespeicherte Knotenpaket hat die Prüfung nicht bestanden. Geprüfter Ersatz wird heruntergeladen…</translation>
    </message>
    <message>
        <source>Instalace uzlu byla zastavena před aktivací.</source>
        <translation>Die Knoteninstallation wurde vor der Aktivierung angehalten.</translation>
    </message>
    <message>
        <source>Vlastní uzel je vypnutý. Automatické spuštění uzlu je vypnuté.</source>
        <translation>Der eigene Knoten ist ausgeschaltet. Der automatische Start des Knotens ist ausgeschaltet.</translation>
    </message>
    <message>
        <source>Automatické spuštění uzlu se nepodařilo uložit.</source>
        <translation>Der automatische Start des Knotens konnte nicht gespeichert werden.</translation>
    </message>
    <message>
        <source>Zadej port 1024–65535 a nejvýše 16 adres uzlů.</source>
        <translation>Gib einen Port von 1024 bis 65535 und höchstens 16 Knotenadressen ein.</translation>
    </message>
    <message>
        <source>Každý uzel musí mít úplnou HTTP nebo HTTPS adresu bez hesla a fragmentu.</source>
        <translation>Jeder Knoten braucht eine vollständige HTTP- oder HTTPS-Adresse ohne Passwort und Fragment.</translation>
    </message>
    <message>
        <source>Ulož 1 až 16 známých VORN peer adres.</source>
        <translation>Speichere 1 bis 16 bekannte VORN-Peer-Adressen.</translation>
    </message>
    <message>
        <source>Nastavení ostatních uzlů se nepodařilo uložit.</source>
        <translation>Die Einstellungen der anderen Knoten konnten nicht gespeichert werden.</translation>
    </message>
    <message>
        <source>Vlastní uzel je ověřený a synchronizovaný. Peněženka používá místní spojení.</source>
        <translation>Der eigene Knoten ist geprüft und synchronisiert. Das Wallet nutzt die lokale Verbindung.</translation>
    </message>
    <message>
        <source>Uzel se synchronizuje s ostatními VORN uzly…</source>
        <translation>Der Knoten synchronisiert sich mit anderen VORN-Knoten…</translation>
    </message>
    <message>
        <source>Adresář pro uzel nelze vytvořit.</source>
        <translation>Der Ordner des Knotens kann nicht angelegt werden.</translation>
    </message>
    <message>
        <source>Uzel právě instaluje jiná spuštěná peněženka.</source>
        <translation>Ein anderes laufendes Wallet installiert den Knoten gerade.</translation>
    </message>
    <message>
        <source>Hledám podepsané vydání VORN uzlu na GitHubu…</source>
        <translation>Signierte VORN-Knotenversion wird auf GitHub gesucht…</translation>
    </message>
    <message>
        <source>Seznam uzlů z GitHubu se nepodařilo načíst. Stávající uzel zůstává zachován.</source>
        <translation>Die Knotenliste von GitHub konnte nicht geladen werden. Der vorhandene Knoten bleibt erhalten.</translation>
    </message>
    <message>
        <source>Dočasný adresář pro stažení nelze vytvořit.</source>
        <translation>Ein temporärer Download-Ordner kann nicht angelegt werden.</translation>
    </message>
    <message>
        <source>Stahuji ověřený VORN uzel…</source>
        <translation>Geprüfter VORN-Knoten wird heruntergeladen…</translation>
    </message>
    <message>
        <source>Stažení uzlu není úplné nebo nesouhlasí podepsaný kontrolní součet.</source>
        <translation>Der Knotendownload ist unvollständig oder passt nicht zur signierten Prüfsumme.</translation>
    </message>
    <message>
        <source>Ověřený balík uzlu nelze uložit.</source>
        <translation>Das geprüfte Knotenpaket kann nicht gespeichert werden.</translation>
    </message>
    <message>
        <source>Poškozený balík uzlu se nepodařilo bezpečně nahradit ověřenou kopií.</source>
        <translation>Das beschädigte Knotenpaket konnte nicht sicher durch eine geprüfte Kopie ersetzt werden.</translation>
    </message>
    <message>
        <source>Balík uzlu nelze zkopírovat do instalačního adresáře.</source>
        <translation>Das Knotenpaket kann nicht in den Installationsordner kopiert werden.</translation>
    </message>
    <message>
        <source>Ověřenou instalaci uzlu se nepodařilo dokončit.</source>
        <translation>Die geprüfte Knoteninstallation konnte nicht abgeschlossen werden.</translation>
    </message>
    <message>
        <source>Podpis a kontrolní součet uzlu byly ověřeny.</source>
        <translation>Signatur und Prüfsumme des Knotens wurden geprüft.</translation>
    </message>
    <message>
        <source> Předchozí ověřená verze zůstává zachována.</source>
        <translation> Die vorige geprüfte Version bleibt erhalten.</translation>
    </message>
    <message>
        <source>V systému chybí nástroj tar potřebný pro rozbalení ověřeného uzlu.</source>
        <translation>Dem System fehlt das Werkzeug tar zum Entpacken des geprüften Knotens.</translation>
    </message>
    <message>
        <source>Kontroluji soubory uzlu a kompatibilitu systému…</source>
        <translation>Dateien des Knotens und Kompatibilität des Systems werden geprüft…</translation>
    </message>
    <message>
        <source>Pracovní adresář uzlu nelze vytvořit.</source>
        <translation>Der Arbeitsordner des Knotens kann nicht angelegt werden.</translation>
    </message>
    <message>
        <source>Ověřený archiv uzlu nelze přečíst.</source>
        <translation>Das geprüfte Knotenarchiv kann nicht gelesen werden.</translation>
    </message>
    <message>
        <source>Archiv uzlu obsahuje nepovolené cesty nebo odkazy.</source>
        <translation>Das Knotenarchiv enthält unzulässige Pfade oder Verknüpfungen.</translation>
    </message>
    <message>
        <source>Ověřený archiv uzlu se nepodařilo rozbalit.</source>
        <translation>Das geprüfte Knotenarchiv konnte nicht entpackt werden.</translation>
    </message>
    <message>
        <source>Rozbalený uzel obsahuje nepovolené soubory.</source>
        <translation>Der entpackte Knoten enthält unzulässige Dateien.</translation>
    </message>
    <message>
        <source>Spustitelný soubor uzlu neodpovídá podepsanému vydání.</source>
        <translation>Die ausführbare Datei des Knotens passt nicht zur signierten Version.</translation>
    </message>
    <message>
        <source>Stažený uzel tento systém nepodporuje. Peněženka zůstává dostupná.</source>
        <translation>Der heruntergeladene Knoten unterstützt dieses System nicht. Das Wallet bleibt verfügbar.</translation>
    </message>
    <message>
        <source>Datový adresář uzlu nelze vytvořit.</source>
        <translation>Der Datenordner des Knotens kann nicht angelegt werden.</translation>
    </message>
    <message>
        <source>Datový adresář není prázdný nebo jej nelze označit jako VORN mainnet.</source>
        <translation>Der Datenordner ist nicht leer oder kann nicht als VORN-Hauptnetz gekennzeichnet werden.</translation>
    </message>
    <message>
        <source>Datový adresář patří jiné síti. Nebyl změněn.</source>
        <translation>Der Datenordner gehört zu einem anderen Netzwerk. Er wurde nicht geändert.</translation>
    </message>
    <message>
        <source>Volné místní porty uzlu nelze rezervovat.</source>
        <translation>Freie lokale Ports für den Knoten können nicht reserviert werden.</translation>
    </message>
    <message>
        <source>Spouštím vlastní VORN uzel…</source>
        <translation>Eigener VORN-Knoten wird gestartet…</translation>
    </message>
    <message>
        <source>Uzel běží. Ověřuji VORN síť a místní spojení…</source>
        <translation>Der Knoten läuft. VORN-Netzwerk und lokale Verbindung werden geprüft…</translation>
    </message>
    <message>
        <source>Čekám na místní VORN uzel…</source>
        <translation>Warte auf den lokalen VORN-Knoten…</translation>
    </message>
    <message>
        <source>Místní uzel hlásí jinou síť nebo pravidla. Platby přes něj jsou blokované.</source>
        <translation>Der lokale Knoten meldet ein anderes Netzwerk oder andere Regeln. Zahlungen über ihn sind gesperrt.</translation>
    </message>
    <message>
        <source>Ověřenou aktivní verzi uzlu nelze uložit.</source>
        <translation>Die geprüfte aktive Knotenversion kann nicht gespeichert werden.</translation>
    </message>
    <message>
        <source>VORN síť ověřena. Synchronizuji úplná kola s ostatními uzly…</source>
        <translation>VORN-Netzwerk geprüft. Vollständige Runden werden mit anderen Knoten synchronisiert…</translation>
    </message>
    <message>
        <source>Genesis místního uzlu nesouhlasí s VORN mainnet. Uzel nebude použit.</source>
        <translation>Die Genesis des lokalen Knotens passt nicht zum VORN-Hauptnetz. Der Knoten wird nicht verwendet.</translation>
    </message>
    <message>
        <source>Nové vydání uzlu se nepodařilo ověřit při spuštění.</source>
        <translation>Die neue Knotenversion konnte beim Start nicht geprüft werden.</translation>
    </message>
    <message>
        <source>Vlastní uzel je vypnutý.</source>
        <translation>Der eigene Knoten ist ausgeschaltet.</translation>
    </message>
    <message>
        <source>Uzel se nepodařilo spustit: %1</source>
        <translation>Der Knoten konnte nicht gestartet werden: %1</translation>
    </message>
    <message>
        <source>Uzel se přerušil. Za %1 s jej automaticky spustím znovu.</source>
        <translation>Der Knoten wurde unterbrochen. In %1 s wird er automatisch neu gestartet.</translation>
    </message>
</context>
<context>
    <name>Confessional</name>
    <message>
        <source>Vstup do místnosti znovu.</source>
        <translation>Der Raum wird erneut betreten.</translation>
    </message>
    <message>
        <source>Počkej chvíli před dalším pokusem.</source>
        <translation>Warte einen Moment vor dem nächsten Versuch.</translation>
    </message>
    <message>
        <source>Zpráva obsahuje odkaz nebo telefonní číslo.</source>
        <translation>Die Nachricht enthält einen Link oder eine Telefonnummer.</translation>
    </message>
    <message>
        <source>Zpráva musí mít 1 až 500 znaků.</source>
        <translation>Eine Nachricht muss 1 bis 500 Zeichen haben.</translation>
    </message>
    <message>
        <source>Se Diriderire se nepodařilo spojit.</source>
        <translation>Die Verbindung zu Diriderira ist fehlgeschlagen.</translation>
    </message>
    <message>
        <source>Zpráva byla nahlášena.</source>
        <translation>Die Nachricht wurde gemeldet.</translation>
    </message>
</context>
<context>
    <name>BooksPage</name>
    <message>
        <source>Hesla a slova se z formuláře smazala, když okno přestalo být aktivní. Zadej je znovu.</source>
        <translation>Die Passwörter und Wörter wurden aus dem Formular gelöscht, als das Fenster nicht mehr aktiv war. Gib sie erneut ein.</translation>
    </message>
    <message>
        <source>Jakmile přepneš do jiného okna, hesla a slova se z formuláře smažou; po návratu je zadej znovu.</source>
        <translation>Sobald du in ein anderes Fenster wechselst, werden die Passwörter und Wörter aus dem Formular gelöscht; gib sie nach der Rückkehr erneut ein.</translation>
    </message>
    <message>
        <source>Zadané údaje se při opakování neshodují.</source>
        <translation>Die wiederholten Eingaben stimmen nicht überein.</translation>
    </message>
    <message>
        <source>Vygenerovat nová Boží slova</source>
        <translation>Neue Gottesworte erzeugen</translation>
    </message>
    <message>
        <source>Použít vlastní slova</source>
        <translation>Eigene Wörter verwenden</translation>
    </message>
    <message>
        <source>Obnovit z vlastních slov a souboru</source>
        <translation>Aus eigenen Wörtern und Datei wiederherstellen</translation>
    </message>
    <message>
        <source>Použít jinou 25slovnou frázi</source>
        <translation>Eine andere 25-Wort-Phrase verwenden</translation>
    </message>
    <message>
        <source>Vznikne nová adresa s náhodnými 25 slovy. Předchozí adresu a její mince najdeš v Přehledu.</source>
        <translation>Es entsteht eine neue Adresse mit 25 zufälligen Wörtern. Die bisherige Adresse und ihre Münzen findest du in der Übersicht.</translation>
    </message>
    <message>
        <source>Zvol vlastní slova v libovolném jazyce. Vznikne nová adresa. Pro obnovu si uschovej svá slova a šifrovaný soubor .vornkeys.</source>
        <translation>Wähle eigene Wörter in beliebiger Sprache. Es entsteht eine neue Adresse. Bewahre für die Wiederherstellung deine Wörter und die verschlüsselte .vornkeys-Datei auf.</translation>
    </message>
    <message>
        <source>Vyber šifrovaný soubor .vornkeys a zadej vlastní slova, která jsi při jeho uložení použil.</source>
        <translation>Wähle die verschlüsselte .vornkeys-Datei und gib die eigenen Wörter ein, die du beim Speichern verwendet hast.</translation>
    </message>
    <message>
        <source>Zadej původních 25 slov ve stejném pořadí. Obnovená adresa se přidá do Přehledu.</source>
        <translation>Gib die ursprünglichen 25 Wörter in derselben Reihenfolge ein. Die wiederhergestellte Adresse wird der Übersicht hinzugefügt.</translation>
    </message>
    <message>
        <source>Vybrat šifrovanou zálohu</source>
        <translation>Verschlüsselte Sicherung wählen</translation>
    </message>
    <message>
        <source>Zvolit místo pro šifrovanou zálohu</source>
        <translation>Speicherort der verschlüsselten Sicherung wählen</translation>
    </message>
    <message>
        <source>Záloha peněženky (*.vornkeys)</source>
        <translation>Wallet-Sicherung (*.vornkeys)</translation>
    </message>
    <message>
        <source>Původních 25 slov</source>
        <translation>Die ursprünglichen 25 Wörter</translation>
    </message>
    <message>
        <source>Moje vlastní slova</source>
        <translation>Meine eigenen Wörter</translation>
    </message>
    <message>
        <source>Zopakuj vlastní slova</source>
        <translation>Eigene Wörter wiederholen</translation>
    </message>
    <message>
        <source>Potvrď heslo peněženky</source>
        <translation>Wallet-Passwort bestätigen</translation>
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
        <source>Obnovit a vybrat peněženku</source>
        <translation>Wallet wiederherstellen und auswählen</translation>
    </message>
    <message>
        <source>Vytvořit a vybrat novou peněženku</source>
        <translation>Neues Wallet erstellen und auswählen</translation>
    </message>
    <message>
        <source>Zpět</source>
        <translation>Zurück</translation>
    </message>
    <message>
        <source>Všechny soubory (*)</source>
        <translation>Alle Dateien (*)</translation>
    </message>
    <message>
        <source>Záložní soubor je vybraný: %1</source>
        <translation>Sicherungsdatei ausgewählt: %1</translation>
    </message>
</context>
<context>
    <name>Main</name>
    <message>
        <source>VORN Wallet · Kniha apoštola</source>
        <translation>VORN Wallet · Das Buch des Apostels</translation>
    </message>
    <message>
        <source>Přehled</source>
        <translation>Übersicht</translation>
    </message>
    <message>
        <source>Odeslat</source>
        <translation>Senden</translation>
    </message>
    <message>
        <source>Přijmout</source>
        <translation>Empfangen</translation>
    </message>
    <message>
        <source>Historie</source>
        <translation>Verlauf</translation>
    </message>
    <message>
        <source>Boží slova</source>
        <translation>Gottesworte</translation>
    </message>
    <message>
        <source>Těžba</source>
        <translation>Mining</translation>
    </message>
    <message>
        <source>Bible</source>
        <translation>Bibel</translation>
    </message>
    <message>
        <source>Nastavení</source>
        <translation>Einstellungen</translation>
    </message>
    <message>
        <source>Staking</source>
        <translation>Staking</translation>
    </message>
    <message>
        <source>Zpovědnice</source>
        <translation>Beichtstuhl</translation>
    </message>
    <message>
        <source>Oltář</source>
        <translation>Altar</translation>
    </message>
    <message>
        <source>Reklamy</source>
        <translation>Werbung</translation>
    </message>
    <message>
        <source>Vlastní uzel</source>
        <translation>Eigener Knoten</translation>
    </message>
    <message>
        <source>Zůstatek a síť</source>
        <translation>Guthaben und Netzwerk</translation>
    </message>
    <message>
        <source>Platby VORN</source>
        <translation>VORN-Zahlungen</translation>
    </message>
    <message>
        <source>Příjem plateb</source>
        <translation>Zahlungen empfangen</translation>
    </message>
    <message>
        <source>Pohyb mincí</source>
        <translation>Münzbewegungen</translation>
    </message>
    <message>
        <source>Obnovovací fráze peněženky</source>
        <translation>Wiederherstellungsphrase des Wallets</translation>
    </message>
    <message>
        <source>Těžba na CPU</source>
        <translation>Mining auf dem Prozessor</translation>
    </message>
    <message>
        <source>Biblia Orvanea</source>
        <translation>Biblia Orvanea</translation>
    </message>
    <message>
        <source>Jazyk a aktualizace</source>
        <translation>Sprache und Aktualisierungen</translation>
    </message>
    <message>
        <source>Vklady a výběry VORN</source>
        <translation>VORN-Einlagen und -Abhebungen</translation>
    </message>
    <message>
        <source>Globální chat VORN</source>
        <translation>Globaler VORN-Chat</translation>
    </message>
    <message>
        <source>Satirické příspěvky v VORN</source>
        <translation>Satirische Opfergaben in VORN</translation>
    </message>
    <message>
        <source>Nastavení příjmu reklam</source>
        <translation>Werbeeinstellungen</translation>
    </message>
    <message>
        <source>Vlastní synchronizovaný blockchain</source>
        <translation>Deine eigene synchronisierte Blockchain</translation>
    </message>
    <message>
        <source>Peněženka</source>
        <translation>Wallet</translation>
    </message>
    <message>
        <source>Zavřít knihu</source>
        <translation>Buch schließen</translation>
    </message>
    <message>
        <source>Jazyk</source>
        <translation>Sprache</translation>
    </message>
    <message>
        <source>Skrýt lištu</source>
        <translation>Leiste ausblenden</translation>
    </message>
    <message>
        <source>Zobrazit lištu</source>
        <translation>Leiste einblenden</translation>
    </message>
    <message>
        <source>Kapitoly, nastavení a jazyk</source>
        <translation>Kapitel, Einstellungen und Sprache</translation>
    </message>
    <message>
        <source>Reklama</source>
        <translation>Werbung</translation>
    </message>
    <message>
        <source>Otevřít</source>
        <translation>Öffnen</translation>
    </message>
    <message>
        <source>Skrýt</source>
        <translation>Ausblenden</translation>
    </message>
    <message>
        <source>Hashrate s tebou.</source>
        <translation>Die Hashrate sei mit dir.</translation>
    </message>
    <message>
        <source>Kniha
apoštola</source>
        <translation>Das Buch
des Apostels</translation>
    </message>
    <message>
        <source>Otevřít peněženku</source>
        <translation>Wallet öffnen</translation>
    </message>
    <message>
        <source>Obsah</source>
        <translation>Inhalt</translation>
    </message>
    <message>
        <source>Peněženka je zamčená</source>
        <translation>Das Wallet ist gesperrt</translation>
    </message>
    <message>
        <source>Změna není uložená</source>
        <translation>Eine Änderung ist nicht gespeichert</translation>
    </message>
    <message>
        <source>Když peněženku zavřeš teď, změna adresáře, která ještě není na disku, se zahodí.</source>
        <translation>Wenn du das Wallet jetzt schließt, wird die Adressbuchänderung verworfen, die noch nicht auf dem Datenträger ist.</translation>
    </message>
    <message>
        <source>Když peněženku zavřeš teď, zahodí se, co se od posledního uložení změnilo; bloky, příjmy a platby se při příštím odemčení znovu načtou z blockchainu.</source>
        <translation>Wenn du das Wallet jetzt schließt, wird verworfen, was sich seit der letzten Speicherung geändert hat; Blöcke, Eingänge und Zahlungen werden beim nächsten Entsperren erneut aus der Blockchain gelesen.</translation>
    </message>
    <message>
        <source>Když peněženku zamkneš teď, změna adresáře, která ještě není na disku, se zahodí.</source>
        <translation>Wenn du das Wallet jetzt sperrst, wird die Adressbuchänderung verworfen, die noch nicht auf dem Datenträger ist.</translation>
    </message>
    <message>
        <source>Když peněženku zamkneš teď, zahodí se, co se od posledního uložení změnilo; bloky, příjmy a platby se při příštím odemčení znovu načtou z blockchainu.</source>
        <translation>Wenn du das Wallet jetzt sperrst, wird verworfen, was sich seit der letzten Speicherung geändert hat; Blöcke, Eingänge und Zahlungen werden beim nächsten Entsperren erneut aus der Blockchain gelesen.</translation>
    </message>
    <message>
        <source>Zopakovat uložení</source>
        <translation>Speichern wiederholen</translation>
    </message>
    <message>
        <source>Uložení se zopakovalo a znovu se nepodařilo.</source>
        <translation>Das Speichern wurde wiederholt und ist erneut fehlgeschlagen.</translation>
    </message>
    <message>
        <source>Počkat</source>
        <translation>Warten</translation>
    </message>
    <message>
        <source>Zavřít a změnu zahodit</source>
        <translation>Schließen und Änderung verwerfen</translation>
    </message>
    <message>
        <source>Zamknout a změnu zahodit</source>
        <translation>Sperren und Änderung verwerfen</translation>
    </message>
    <message>
        <source>Odemknout biometrií</source>
        <translation>Mit Biometrie entsperren</translation>
    </message>
    <message>
        <source>Heslo peněženky</source>
        <translation>Wallet-Passwort</translation>
    </message>
    <message>
        <source>Odemknout heslem</source>
        <translation>Mit Passwort entsperren</translation>
    </message>
</context>
<context>
    <name>NativePage</name>
    <message>
        <source>QR kód adresy</source>
        <translation>QR-Code der Adresse</translation>
    </message>
    <message>
        <source>Najít jméno nebo adresu</source>
        <translation>Name oder Adresse suchen</translation>
    </message>
    <message>
        <source>Kontakty jsou uložené v této peněžence.</source>
        <translation>Kontakte werden in diesem Wallet gespeichert.</translation>
    </message>
    <message>
        <source>Zopakovat uložení adresáře</source>
        <translation>Speichern des Adressbuchs wiederholen</translation>
    </message>
    <message>
        <source>Možnosti kontaktu %1</source>
        <translation>Optionen für %1</translation>
    </message>
    <message>
        <source>Upravit</source>
        <translation>Bearbeiten</translation>
    </message>
    <message>
        <source>Smazat</source>
        <translation>Löschen</translation>
    </message>
    <message>
        <source>Žádný odpovídající kontakt.</source>
        <translation>Kein passender Kontakt.</translation>
    </message>
    <message>
        <source>Odstranit kontakt z adresáře?</source>
        <translation>Kontakt aus dem Adressbuch entfernen?</translation>
    </message>
    <message>
        <source>Přidat známou adresu</source>
        <translation>Bekannte Adresse hinzufügen</translation>
    </message>
    <message>
        <source>Jméno příjemce</source>
        <translation>Name des Empfängers</translation>
    </message>
    <message>
        <source>Celá adresa VORN</source>
        <translation>Vollständige VORN-Adresse</translation>
    </message>
    <message>
        <source>Uložit kontakt</source>
        <translation>Kontakt speichern</translation>
    </message>
    <message>
        <source>Zavřít úpravu kontaktu</source>
        <translation>Kontaktbearbeitung schließen</translation>
    </message>
    <message>
        <source>Datum: neověřeno</source>
        <translation>Datum: ungeprüft</translation>
    </message>
    <message>
        <source>Zopakovat doručení zpráv a zvuku</source>
        <translation>Zustellung von Nachrichten und Audio wiederholen</translation>
    </message>
    <message>
        <source>Aktualizovat historii</source>
        <translation>Verlauf aktualisieren</translation>
    </message>
    <message>
        <source>Hledat adresu, TXID, částku nebo poznámku</source>
        <translation>Adresse, TXID, Betrag oder Notiz suchen</translation>
    </message>
    <message>
        <source>Všechny platby</source>
        <translation>Alle Zahlungen</translation>
    </message>
    <message>
        <source>Příchozí</source>
        <translation>Eingehend</translation>
    </message>
    <message>
        <source>Odchozí</source>
        <translation>Ausgehend</translation>
    </message>
    <message>
        <source>Čekající a neúspěšné</source>
        <translation>Ausstehend und fehlgeschlagen</translation>
    </message>
    <message>
        <source>Záznamů: %1 z %2</source>
        <translation>Einträge: %1 von %2</translation>
    </message>
    <message>
        <source>Kniha zatím neobsahuje žádnou platbu.</source>
        <translation>Das Buch enthält noch keine Zahlung.</translation>
    </message>
    <message>
        <source>Žádná odpovídající platba.</source>
        <translation>Keine passende Zahlung.</translation>
    </message>
    <message>
        <source>Platba selhala</source>
        <translation>Zahlung fehlgeschlagen</translation>
    </message>
    <message>
        <source>Blok %1</source>
        <translation>Block %1</translation>
    </message>
    <message>
        <source>Čeká v síti</source>
        <translation>Ausstehend im Netzwerk</translation>
    </message>
    <message>
        <source>Potvrzení: neověřeno</source>
        <translation>Bestätigungen: ungeprüft</translation>
    </message>
    <message>
        <source>Potvrzení: neověřeno (poslední načtený stav: %1)</source>
        <translation>Bestätigungen: ungeprüft (zuletzt geladener Stand: %1)</translation>
    </message>
    <message>
        <source>Potvrzení: %1</source>
        <translation>Bestätigungen: %1</translation>
    </message>
    <message>
        <source>Z vlastního účtu</source>
        <translation>Vom eigenen Konto</translation>
    </message>
    <message>
        <source>Těžební odměna</source>
        <translation>Mining-Belohnung</translation>
    </message>
    <message>
        <source>Odesílatel skrytý</source>
        <translation>Absender verborgen</translation>
    </message>
    <message>
        <source>Zdroj neznámý</source>
        <translation>Quelle unbekannt</translation>
    </message>
    <message numerus="yes">
        <source>%n příjemců</source>
        <translation>
            <numerusform>%n Empfänger</numerusform>
            <numerusform>%n Empfänger</numerusform>
        </translation>
    </message>
    <message>
        <source>Příjemce neznámý</source>
        <translation>Empfänger unbekannt</translation>
    </message>
    <message>
        <source>Skrýt detail platby</source>
        <translation>Zahlungsdetails ausblenden</translation>
    </message>
    <message>
        <source>Detail platby</source>
        <translation>Zahlungsdetails</translation>
    </message>
    <message>
        <source>Zobrazit dalších 30 plateb</source>
        <translation>Weitere 30 Zahlungen anzeigen</translation>
    </message>
    <message>
        <source>Odesílatel</source>
        <translation>Absender</translation>
    </message>
    <message>
        <source>Z účtu (adresa účtu)</source>
        <translation>Vom Konto (Kontoadresse)</translation>
    </message>
    <message>
        <source>Odměna protokolu, bez odesílající peněženky.</source>
        <translation>Protokollbelohnung, ohne sendendes Wallet.</translation>
    </message>
    <message>
        <source>Veřejná adresa odesílatele není ve stealth transakci dostupná.</source>
        <translation>Die öffentliche Adresse des Absenders ist in einer Stealth-Transaktion nicht verfügbar.</translation>
    </message>
    <message>
        <source>Zdrojová adresa se v místním záznamu nezachovala.</source>
        <translation>Die Quelladresse wurde im lokalen Eintrag nicht aufbewahrt.</translation>
    </message>
    <message>
        <source>Zkopírovat zdrojovou adresu</source>
        <translation>Quelladresse kopieren</translation>
    </message>
    <message>
        <source>Na vlastní přijímací adresu</source>
        <translation>An die eigene Empfangsadresse</translation>
    </message>
    <message>
        <source>Příjemci</source>
        <translation>Empfänger</translation>
    </message>
    <message>
        <source>Adresa příjemce není v místní historii dostupná. Nelze ji odvodit z blockchainu.</source>
        <translation>Die Empfängeradresse ist im lokalen Verlauf nicht verfügbar. Sie lässt sich nicht aus der Blockchain ableiten.</translation>
    </message>
    <message>
        <source>Příjemce z dříve uloženého místního záznamu.</source>
        <translation>Empfänger aus einem früher gespeicherten lokalen Eintrag.</translation>
    </message>
    <message>
        <source>Zkopírovat adresu</source>
        <translation>Adresse kopieren</translation>
    </message>
    <message>
        <source>Síťový poplatek · %1 VORN</source>
        <translation>Netzwerkgebühr · %1 VORN</translation>
    </message>
    <message numerus="yes">
        <source>Do běžného odemčení zbývá %n bloků</source>
        <translation>
            <numerusform>Bis zur normalen Freigabe verbleibt %n Block</numerusform>
            <numerusform>Bis zur normalen Freigabe verbleiben %n Blöcke</numerusform>
        </translation>
    </message>
    <message>
        <source>Platba má další omezení odemčení.</source>
        <translation>Die Zahlung hat eine weitere Freigabebeschränkung.</translation>
    </message>
    <message>
        <source>Uzel hlásí možný dvojí výdaj. Platba není bezpečně potvrzena.</source>
        <translation>Der Knoten meldet eine mögliche Doppelausgabe. Die Zahlung ist nicht sicher bestätigt.</translation>
    </message>
    <message>
        <source>Variabilní symbol · %1</source>
        <translation>Variables Symbol · %1</translation>
    </message>
    <message>
        <source>Místní poznámka: %1</source>
        <translation>Lokale Notiz: %1</translation>
    </message>
    <message>
        <source>Zkopírovat TXID</source>
        <translation>TXID kopieren</translation>
    </message>
    <message>
        <source>Otevřít zprávu / zvuk</source>
        <translation>Nachricht / Audio öffnen</translation>
    </message>
    <message>
        <source>Zjišťuji stav synchronizace…</source>
        <translation>Synchronisationsstand wird geprüft…</translation>
    </message>
    <message>
        <source>Ověřuji zůstatek peněženky…</source>
        <translation>Wallet-Guthaben wird geprüft…</translation>
    </message>
    <message numerus="yes">
        <source>Synchronizace · %1 % · Zbývá %n bloků</source>
        <translation>
            <numerusform>Synchronisation · %1 % · %n Block verbleibend</numerusform>
            <numerusform>Synchronisation · %1 % · %n Blöcke verbleibend</numerusform>
        </translation>
    </message>
    <message>
        <source>Nativní VORN · hlavní síť</source>
        <translation>Natives VORN · Hauptnetz</translation>
    </message>
    <message>
        <source>Odemkni svou peněženku heslem.</source>
        <translation>Entsperre dein Wallet mit deinem Passwort.</translation>
    </message>
    <message>
        <source>Opiš Boží slova ve stejném pořadí a zvol heslo pro toto zařízení.</source>
        <translation>Übertrage die Gottesworte in derselben Reihenfolge und wähle ein Passwort für dieses Gerät.</translation>
    </message>
    <message>
        <source>Založ si peněženku nebo ji obnov ze svých Božích slov.</source>
        <translation>Lege ein Wallet an oder stelle es aus deinen Gottesworten wieder her.</translation>
    </message>
    <message>
        <source>Obnovovací fráze v původním pořadí</source>
        <translation>Wiederherstellungsphrase in ursprünglicher Reihenfolge</translation>
    </message>
    <message>
        <source>Heslo peněženky</source>
        <translation>Wallet-Passwort</translation>
    </message>
    <message>
        <source>Zopakuj heslo</source>
        <translation>Passwort wiederholen</translation>
    </message>
    <message>
        <source>Odemknout peněženku</source>
        <translation>Wallet entsperren</translation>
    </message>
    <message>
        <source>Obnovit peněženku</source>
        <translation>Wallet wiederherstellen</translation>
    </message>
    <message>
        <source>Vytvořit peněženku</source>
        <translation>Wallet erstellen</translation>
    </message>
    <message>
        <source>Založit novou peněženku</source>
        <translation>Neues Wallet anlegen</translation>
    </message>
    <message>
        <source>Obnovit z Božích slov</source>
        <translation>Aus Gottesworten wiederherstellen</translation>
    </message>
    <message>
        <source>Moje peněženky</source>
        <translation>Meine Wallets</translation>
    </message>
    <message>
        <source>Vybraná peněženka</source>
        <translation>Ausgewähltes Wallet</translation>
    </message>
    <message>
        <source>Otevřít peněženku</source>
        <translation>Wallet öffnen</translation>
    </message>
    <message>
        <source>Přidat nebo obnovit peněženku</source>
        <translation>Wallet hinzufügen oder wiederherstellen</translation>
    </message>
    <message>
        <source>Rozpracovanou stakingovou transakci najdeš v kapitole Staking.</source>
        <translation>Die begonnene Staking-Transaktion findest du im Kapitel Staking.</translation>
    </message>
    <message>
        <source>Zamknout peněženku</source>
        <translation>Wallet sperren</translation>
    </message>
    <message>
        <source>Zůstatek</source>
        <translation>Guthaben</translation>
    </message>
    <message>
        <source>Neověřený zůstatek</source>
        <translation>Ungeprüftes Guthaben</translation>
    </message>
    <message>
        <source>K odeslání · %1 VORN</source>
        <translation>Zum Senden verfügbar · %1 VORN</translation>
    </message>
    <message>
        <source>Bloky peněženky / sítě: %1 / %2</source>
        <translation>Blöcke Wallet / Netzwerk: %1 / %2</translation>
    </message>
    <message>
        <source>Mana · potvrzená, čeká na dozrání · %1 VORN</source>
        <translation>Mana · bestätigt, wartet auf Reife · %1 VORN</translation>
    </message>
    <message>
        <source>Mana · dostupná · %1 VORN</source>
        <translation>Mana · verfügbar · %1 VORN</translation>
    </message>
    <message numerus="yes">
        <source>Farnost · %1
Čeká na potvrzení · %n dokladů
Karma · %2   Aura · %3/7
Strážce brány · %4
Dostupný příděl · %5 VORN</source>
        <translation>
            <numerusform>Pfarrei · %1
Wartet auf Bestätigung · %n Beleg
Karma · %2   Aura · %3/7
Torwächter · %4
Verfügbare Zuteilung · %5 VORN</numerusform>
            <numerusform>Pfarrei · %1
Wartet auf Bestätigung · %n Belege
Karma · %2   Aura · %3/7
Torwächter · %4
Verfügbare Zuteilung · %5 VORN</numerusform>
        </translation>
    </message>
    <message>
        <source>Načíst záznam farnosti</source>
        <translation>Pfarreieintrag laden</translation>
    </message>
    <message>
        <source>Synchronizovat peněženku</source>
        <translation>Wallet synchronisieren</translation>
    </message>
    <message>
        <source>Opravit historii peněženky</source>
        <translation>Wallet-Verlauf reparieren</translation>
    </message>
    <message>
        <source>Záznam farnosti VORN</source>
        <translation>VORN-Pfarreieintrag</translation>
    </message>
    <message>
        <source>Znovu načte historii blockchainu bez změny adresy a klíčů. Neodešle žádné mince.</source>
        <translation>Lädt den Blockchain-Verlauf neu, ohne Adresse oder Schlüssel zu ändern. Sendet keine Münzen.</translation>
    </message>
    <message>
        <source>Tuto adresu můžeš dát plátci nebo zadat mineru pro výplatu z poolu.</source>
        <translation>Diese Adresse kannst du einem Zahler geben oder im Miner für Pool-Auszahlungen eintragen.</translation>
    </message>
    <message>
        <source>Zkopírovat příjmovou adresu</source>
        <translation>Empfangsadresse kopieren</translation>
    </message>
    <message>
        <source>Ověřit příjem zpráv a zvuku k platbám</source>
        <translation>Empfang von Nachrichten und Audio zu Zahlungen prüfen</translation>
    </message>
    <message>
        <source>Variabilní symbol (nepovinný)</source>
        <translation>Variables Symbol (optional)</translation>
    </message>
    <message>
        <source>Vytvořit adresu s VS</source>
        <translation>Adresse mit variablem Symbol erstellen</translation>
    </message>
    <message>
        <source>Kopírovat adresu s VS</source>
        <translation>Adresse mit variablem Symbol kopieren</translation>
    </message>
    <message>
        <source>Zobrazit veřejný doklad</source>
        <translation>Öffentlichen Nachweis anzeigen</translation>
    </message>
    <message>
        <source>Potvrdit vlastnictví adresy pro genesis</source>
        <translation>Adressbesitz für Genesis bestätigen</translation>
    </message>
    <message>
        <source>Přihlášení těžaře k poolu</source>
        <translation>Anmeldung des Miners beim Pool</translation>
    </message>
    <message>
        <source>Podpisová výzva farnosti RandomX</source>
        <translation>Signaturanfrage der RandomX-Pfarrei</translation>
    </message>
    <message>
        <source>Podepsat přihlášení těžaře</source>
        <translation>Miner-Anmeldung signieren</translation>
    </message>
    <message>
        <source>Podpis přihlášení</source>
        <translation>Anmeldesignatur</translation>
    </message>
    <message>
        <source>Podepsáno a ověřeno v peněžence</source>
        <translation>Im Wallet signiert und geprüft</translation>
    </message>
    <message>
        <source>Doklad o vlastnictví adresy</source>
        <translation>Nachweis des Adressbesitzes</translation>
    </message>
    <message>
        <source>Podepisuješ zakladatelskou adresu tohoto kandidáta genesis.</source>
        <translation>Du signierst die Gründeradresse dieses Genesis-Kandidaten.</translation>
    </message>
    <message>
        <source>Podepisuješ svou aktuální adresu. Zakladatelský výstup tohoto kandidáta patří jiné adrese.</source>
        <translation>Du signierst deine aktuelle Adresse. Die Gründerausgabe dieses Kandidaten gehört einer anderen Adresse.</translation>
    </message>
    <message>
        <source>Skrýt podepisovanou výzvu</source>
        <translation>Signierte Anfrage ausblenden</translation>
    </message>
    <message>
        <source>Zobrazit podepisovanou výzvu</source>
        <translation>Signierte Anfrage anzeigen</translation>
    </message>
    <message>
        <source>Podepisuji a ověřuji…</source>
        <translation>Signiere und prüfe…</translation>
    </message>
    <message>
        <source>Podepsat vlastnictví adresy</source>
        <translation>Adressbesitz signieren</translation>
    </message>
    <message>
        <source>Zadej heslo k otevřené peněžence.</source>
        <translation>Gib das Passwort des geöffneten Wallets ein.</translation>
    </message>
    <message>
        <source>Tento veřejný JSON můžeš předat k ověření.</source>
        <translation>Dieses öffentliche JSON kannst du zur Prüfung weitergeben.</translation>
    </message>
    <message>
        <source>Uložit JSON do souboru</source>
        <translation>JSON in Datei speichern</translation>
    </message>
    <message>
        <source>Zkopírovat JSON</source>
        <translation>JSON kopieren</translation>
    </message>
    <message>
        <source>Veřejný JSON je ve schránce.</source>
        <translation>Das öffentliche JSON ist in der Zwischenablage.</translation>
    </message>
    <message>
        <source>Soubor s veřejným JSON je uložený.</source>
        <translation>Die Datei mit dem öffentlichen JSON ist gespeichert.</translation>
    </message>
    <message>
        <source>Kopírování se nepodařilo ověřit. Doklad můžeš uložit do souboru.</source>
        <translation>Das Kopieren ließ sich nicht prüfen. Du kannst den Nachweis in einer Datei speichern.</translation>
    </message>
    <message>
        <source>Soubor se nepodařilo uložit. Vyber jiné umístění.</source>
        <translation>Die Datei konnte nicht gespeichert werden. Wähle einen anderen Ort.</translation>
    </message>
    <message>
        <source>Veřejný JSON</source>
        <translation>Öffentliches JSON</translation>
    </message>
    <message>
        <source>Zpět na příjem</source>
        <translation>Zurück zum Empfangen</translation>
    </message>
    <message>
        <source>Jedna platba</source>
        <translation>Einzelzahlung</translation>
    </message>
    <message>
        <source>Hromadná platba</source>
        <translation>Sammelzahlung</translation>
    </message>
    <message>
        <source>Na každý řádek vlož adresu;částku nebo CSV adresa,částka. Použij 2 až 100 různých adres bez VS.</source>
        <translation>Gib je Zeile Adresse;Betrag oder CSV Adresse,Betrag ein. Verwende 2 bis 100 verschiedene Adressen ohne variables Symbol.</translation>
    </message>
    <message>
        <source>Adresy a částky hromadné platby</source>
        <translation>Adressen und Beträge der Sammelzahlung</translation>
    </message>
    <message>
        <source>Zkontrolovat hromadnou platbu</source>
        <translation>Sammelzahlung prüfen</translation>
    </message>
    <message>
        <source>Nativní adresa příjemce</source>
        <translation>Native Adresse des Empfängers</translation>
    </message>
    <message>
        <source>Načíst adresu z obrázku QR kódu</source>
        <translation>Adresse aus einem QR-Code-Bild lesen</translation>
    </message>
    <message>
        <source>Ověřit adresu (checksum)</source>
        <translation>Adresse prüfen (Prüfsumme)</translation>
    </message>
    <message>
        <source>Adresa VORN je platná. Ověř, že patří správnému příjemci.</source>
        <translation>Die VORN-Adresse ist gültig. Prüfe, dass sie dem richtigen Empfänger gehört.</translation>
    </message>
    <message>
        <source>Ověřuji adresu…</source>
        <translation>Adresse wird geprüft…</translation>
    </message>
    <message>
        <source>Adresu se nepodařilo ověřit.</source>
        <translation>Die Adresse konnte nicht geprüft werden.</translation>
    </message>
    <message>
        <source>Neplatná adresa nebo nesprávná síť.</source>
        <translation>Ungültige Adresse oder falsches Netzwerk.</translation>
    </message>
    <message>
        <source>QR kód příjemce</source>
        <translation>QR-Code des Empfängers</translation>
    </message>
    <message>
        <source>Adresář příjemců</source>
        <translation>Adressbuch der Empfänger</translation>
    </message>
    <message>
        <source>Částka v VORN</source>
        <translation>Betrag in VORN</translation>
    </message>
    <message>
        <source>Zpráva pro příjemce (nepovinná)</source>
        <translation>Nachricht an den Empfänger (optional)</translation>
    </message>
    <message>
        <source>Zpráva se příjemci doručí šifrovaně k této platbě.</source>
        <translation>Die Nachricht wird dem Empfänger mit dieser Zahlung verschlüsselt zugestellt.</translation>
    </message>
    <message>
        <source>Zpráva pro příjemce</source>
        <translation>Nachricht an den Empfänger</translation>
    </message>
    <message>
        <source>Nejvýše 4096 bajtů v UTF-8. Příjemce potřebuje peněženku s podporou zpráv.</source>
        <translation>Höchstens 4096 Byte in UTF-8. Der Empfänger braucht ein Wallet mit Nachrichtenunterstützung.</translation>
    </message>
    <message>
        <source>Ukončit nahrávání</source>
        <translation>Aufnahme beenden</translation>
    </message>
    <message>
        <source>Nahrát zvuk k platbě</source>
        <translation>Audio zur Zahlung aufnehmen</translation>
    </message>
    <message>
        <source>Zvuk: nejvýše 30 sekund. Mikrofon 256 kB, MP3 512 kB.</source>
        <translation>Audio: höchstens 30 Sekunden. Mikrofon 256 kB, MP3 512 kB.</translation>
    </message>
    <message>
        <source>Přiložit MP3</source>
        <translation>MP3 anhängen</translation>
    </message>
    <message>
        <source>Přehrát nahrávku</source>
        <translation>Aufnahme abspielen</translation>
    </message>
    <message>
        <source>Odebrat</source>
        <translation>Entfernen</translation>
    </message>
    <message>
        <source>Zkontrolovat platbu</source>
        <translation>Zahlung prüfen</translation>
    </message>
    <message>
        <source>Připravit převod Genesis</source>
        <translation>Genesis-Umwandlung vorbereiten</translation>
    </message>
    <message>
        <source>Genesis: převod na vlastní adresu, nikoliv příjemci původní platby. Po potvrzení a odemčení nových výstupů znovu připrav původní platbu.</source>
        <translation>Genesis: Umwandlung an die eigene Adresse, nicht an den Empfänger der ursprünglichen Zahlung. Bereite die ursprüngliche Zahlung erneut vor, sobald die neuen Ausgaben bestätigt und freigegeben sind.</translation>
    </message>
    <message numerus="yes">
        <source>%n příjemců · 1 transakce
Celkem · %1 VORN
Síťový poplatek · %2 VORN</source>
        <translation>
            <numerusform>%n Empfänger · 1 Transaktion
Gesamt · %1 VORN
Netzwerkgebühr · %2 VORN</numerusform>
            <numerusform>%n Empfänger · 1 Transaktion
Gesamt · %1 VORN
Netzwerkgebühr · %2 VORN</numerusform>
        </translation>
    </message>
    <message>
        <source>Příjemce
%1

Částka · %2 VORN
Síťový poplatek · %3 VORN</source>
        <translation>Empfänger
%1

Betrag · %2 VORN
Netzwerkgebühr · %3 VORN</translation>
    </message>
    <message>
        <source>Odesílám část %1 z %2.</source>
        <translation>Sende Teil %1 von %2.</translation>
    </message>
    <message numerus="yes">
        <source>Platba se odešle jako %n transakcí. Částka i poplatek výše jsou součtem všech částí.</source>
        <translation>
            <numerusform>Die Zahlung wird als %n Transaktion gesendet. Betrag und Gebühr oben sind die Summen aller Teile.</numerusform>
            <numerusform>Die Zahlung wird als %n Transaktionen gesendet. Betrag und Gebühr oben sind die Summen aller Teile.</numerusform>
        </translation>
    </message>
    <message>
        <source>Součástí platby je šifrovaná zvuková příloha.</source>
        <translation>Die Zahlung enthält einen verschlüsselten Audioanhang.</translation>
    </message>
    <message>
        <source>Součástí platby je šifrovaná zpráva pro příjemce.</source>
        <translation>Die Zahlung enthält eine verschlüsselte Nachricht an den Empfänger.</translation>
    </message>
    <message>
        <source>ID rozpracované transakce
%1</source>
        <translation>ID der begonnenen Transaktion
%1</translation>
    </message>
    <message>
        <source>Zkopírovat ID transakce</source>
        <translation>Transaktions-ID kopieren</translation>
    </message>
    <message>
        <source>Ověřit stav platby</source>
        <translation>Zahlungsstatus prüfen</translation>
    </message>
    <message>
        <source>Ověřit převod Genesis v síti</source>
        <translation>Genesis-Umwandlung im Netzwerk prüfen</translation>
    </message>
    <message>
        <source>Zopakovat předání této platby</source>
        <translation>Weitergabe dieser Zahlung wiederholen</translation>
    </message>
    <message>
        <source>Platbu půjde zkontrolovat a odeslat, až se peněženka uloží.</source>
        <translation>Die Zahlung kann geprüft und gesendet werden, sobald das Wallet gespeichert ist.</translation>
    </message>
    <message>
        <source>Zopakovat uložení peněženky</source>
        <translation>Speichern des Wallets wiederholen</translation>
    </message>
    <message>
        <source>Potvrdit převod Genesis na vlastní adresu</source>
        <translation>Genesis-Umwandlung an die eigene Adresse bestätigen</translation>
    </message>
    <message>
        <source>Potvrdit a odeslat</source>
        <translation>Bestätigen und senden</translation>
    </message>
    <message>
        <source>Upravit platbu</source>
        <translation>Zahlung bearbeiten</translation>
    </message>
    <message>
        <source>Uložení se zopakovalo a znovu se nepodařilo.</source>
        <translation>Das Speichern wurde wiederholt und ist erneut fehlgeschlagen.</translation>
    </message>
    <message>
        <source>Zpět k Oltáři</source>
        <translation>Zurück zum Altar</translation>
    </message>
    <message>
        <source>ID poslední odeslané transakce
%1</source>
        <translation>ID der zuletzt gesendeten Transaktion
%1</translation>
    </message>
    <message>
        <source>Vyber MP3 k platbě</source>
        <translation>MP3 für die Zahlung wählen</translation>
    </message>
    <message>
        <source>Obrázky (*.png *.jpg *.jpeg *.bmp *.webp)</source>
        <translation>Bilder (*.png *.jpg *.jpeg *.bmp *.webp)</translation>
    </message>
    <message>
        <source>Zpráva k platbě</source>
        <translation>Nachricht zur Zahlung</translation>
    </message>
    <message>
        <source>Zpráva příjemci</source>
        <translation>Nachricht an den Empfänger</translation>
    </message>
    <message>
        <source>Tato peněženka používá tvá vlastní slova a šifrovaný soubor .vornkeys. Pro obnovu potřebuješ obojí.</source>
        <translation>Dieses Wallet verwendet deine eigenen Wörter und eine verschlüsselte .vornkeys-Datei. Zur Wiederherstellung brauchst du beides.</translation>
    </message>
    <message>
        <source>Boží slova jsou obnovovací fráze tvé peněženky. Kdo je zná, může utratit její mince. Opiš si je v uvedeném pořadí.</source>
        <translation>Die Gottesworte sind die Wiederherstellungsphrase deines Wallets. Wer sie kennt, kann seine Münzen ausgeben. Schreibe sie in der angezeigten Reihenfolge ab.</translation>
    </message>
    <message>
        <source>Ani farář je po tobě chtít nebude.</source>
        <translation>Nicht einmal der Pfarrer wird sie von dir verlangen.</translation>
    </message>
    <message>
        <source>Pro zobrazení znovu zadej heslo</source>
        <translation>Zum Anzeigen das Passwort erneut eingeben</translation>
    </message>
    <message>
        <source>Zobrazit Boží slova</source>
        <translation>Gottesworte anzeigen</translation>
    </message>
    <message>
        <source>Zobrazit nativních 25 slov</source>
        <translation>Die nativen 25 Wörter anzeigen</translation>
    </message>
    <message>
        <source>Skrýt Boží slova</source>
        <translation>Gottesworte ausblenden</translation>
    </message>
    <message>
        <source>Slova se sama skryjí po 30 sekundách.</source>
        <translation>Die Wörter werden nach 30 Sekunden von selbst ausgeblendet.</translation>
    </message>
    <message>
        <source>Adresa1;1,5
Adresa2;2,75</source>
        <translation>Adresse1;1,5
Adresse2;2,75</translation>
    </message>
    <message>
        <source>Soubor se nepodařilo uložit: vybraná složka neexistuje. Vyber jiné umístění.</source>
        <translation>Die Datei konnte nicht gespeichert werden: Der gewählte Ordner existiert nicht. Wähle einen anderen Ort.</translation>
    </message>
    <message>
        <source>Soubor se nepodařilo uložit: do vybrané složky nelze zapisovat (chybí oprávnění). Vyber jiné umístění.</source>
        <translation>Die Datei konnte nicht gespeichert werden: In den gewählten Ordner kann nicht geschrieben werden (keine Berechtigung). Wähle einen anderen Ort.</translation>
    </message>
    <message>
        <source>Soubor se nepodařilo uložit: ve vybrané složce není dost volného místa. Uvolni místo nebo vyber jiné umístění.</source>
        <translation>Die Datei konnte nicht gespeichert werden: Im gewählten Ordner ist nicht genug Speicherplatz frei. Gib Speicherplatz frei oder wähle einen anderen Ort.</translation>
    </message>
    <message>
        <source>Soubor se nepodařilo uložit: doklad se ukládá do souboru s příponou .json. Vyber jiný název.</source>
        <translation>Die Datei konnte nicht gespeichert werden: Der Nachweis wird in eine Datei mit der Endung .json gespeichert. Wähle einen anderen Namen.</translation>
    </message>
    <message>
        <source>Soubor se nepodařilo uložit: souborový systém vybrané složky nepřijímá některý znak jeho názvu. Vyber jiný název nebo jiné umístění.</source>
        <translation>Die Datei konnte nicht gespeichert werden: Das Dateisystem des gewählten Ordners nimmt ein Zeichen ihres Namens nicht an. Wähle einen anderen Namen oder einen anderen Ort.</translation>
    </message>
</context>
<context>
    <name>NativeWallet</name>
    <message>
        <source>Jádro VORN požadavek nedokončilo. Zkontroluj spojení a zkus to znovu.</source>
        <translation>Der VORN-Kern hat die Anfrage nicht abgeschlossen. Prüfe die Verbindung und versuche es erneut.</translation>
    </message>
    <message>
        <source>Místní jádro VORN není dostupné.</source>
        <translation>Der lokale VORN-Kern ist nicht verfügbar.</translation>
    </message>
    <message>
        <source>Místní spojení se nepodařilo otevřít.</source>
        <translation>Die lokale Verbindung konnte nicht geöffnet werden.</translation>
    </message>
    <message>
        <source>Soukromou relaci nelze vytvořit.</source>
        <translation>Eine private Sitzung kann nicht angelegt werden.</translation>
    </message>
    <message>
        <source>Místní jádro VORN se nepodařilo spustit.</source>
        <translation>Der lokale VORN-Kern konnte nicht gestartet werden.</translation>
    </message>
    <message>
        <source>Pro novou peněženku zadej heslo alespoň o osmi znacích.</source>
        <translation>Gib für ein neues Wallet ein Passwort mit mindestens acht Zeichen ein.</translation>
    </message>
    <message>
        <source>V tomto zařízení už je uložená nativní peněženka.</source>
        <translation>Auf diesem Gerät ist bereits ein natives Wallet gespeichert.</translation>
    </message>
    <message>
        <source>Otevírám místní peněženku…</source>
        <translation>Lokales Wallet wird geöffnet…</translation>
    </message>
    <message>
        <source>Peněženku se nepodařilo odemknout. Zkontroluj heslo.</source>
        <translation>Das Wallet konnte nicht entsperrt werden. Prüfe das Passwort.</translation>
    </message>
    <message>
        <source>Peněženku má otevřenou jiný program. Ukonči ho a zkus to znovu.</source>
        <translation>Ein anderes Programm hat das Wallet geöffnet. Beende es und versuche es erneut.</translation>
    </message>
    <message>
        <source>Peněženku se nepodařilo vytvořit. Při obnově ověř všechna slova i jejich pořadí.</source>
        <translation>Das Wallet konnte nicht erstellt werden. Prüfe bei der Wiederherstellung alle Wörter und ihre Reihenfolge.</translation>
    </message>
    <message>
        <source>Jádro nevrátilo příjmovou adresu.</source>
        <translation>Der Kern hat keine Empfangsadresse geliefert.</translation>
    </message>
    <message>
        <source>Záznam rozpracované platby nelze načíst.</source>
        <translation>Der Eintrag der begonnenen Zahlung kann nicht geladen werden.</translation>
    </message>
    <message>
        <source>Záznam rozpracované platby nelze ověřit.</source>
        <translation>Der Eintrag der begonnenen Zahlung kann nicht geprüft werden.</translation>
    </message>
    <message>
        <source>Peněženka je odemčená.</source>
        <translation>Das Wallet ist entsperrt.</translation>
    </message>
    <message>
        <source>Místní jádro peněženky se ukončilo. Peněženku můžeš znovu odemknout.</source>
        <translation>Der lokale Wallet-Kern wurde beendet. Du kannst das Wallet erneut entsperren.</translation>
    </message>
    <message>
        <source>Kniha je zavřená. Peněženka je zamčená.</source>
        <translation>Das Buch ist geschlossen. Das Wallet ist gesperrt.</translation>
    </message>
    <message>
        <source>Peněženku nelze otevřít: ve složce peněženky není dost volného místa. Uvolni místo na disku a zkus to znovu.</source>
        <translation>Das Wallet kann nicht geöffnet werden: Im Wallet-Ordner ist nicht genug Speicherplatz frei. Gib Speicherplatz frei und versuche es erneut.</translation>
    </message>
    <message>
        <source>Peněženku nelze otevřít: do složky peněženky nelze zapisovat (chybí oprávnění). Povol zápis a zkus to znovu.</source>
        <translation>Das Wallet kann nicht geöffnet werden: In den Wallet-Ordner kann nicht geschrieben werden (keine Berechtigung). Erlaube das Schreiben und versuche es erneut.</translation>
    </message>
    <message>
        <source>Novou peněženku se nepodařilo uložit: ve složce peněženky není dost volného místa. Uvolni místo na disku a zkus to znovu.</source>
        <translation>Das neue Wallet konnte nicht gespeichert werden: Im Wallet-Ordner ist nicht genug Speicherplatz frei. Gib Speicherplatz frei und versuche es erneut.</translation>
    </message>
    <message>
        <source>Novou peněženku se nepodařilo uložit: do složky peněženky nelze zapisovat (chybí oprávnění). Povol zápis a zkus to znovu.</source>
        <translation>Das neue Wallet konnte nicht gespeichert werden: In den Wallet-Ordner kann nicht geschrieben werden (keine Berechtigung). Erlaube das Schreiben und versuche es erneut.</translation>
    </message>
    <message>
        <source>Peněženka je zamčená bez posledního uložení. Co se od posledního uložení změnilo, se neuložilo (adresář, záznamy příjemců); bloky, příjmy a platby z té doby peněženka při příštím odemčení znovu načte z blockchainu.</source>
        <translation>Das Wallet ist ohne seine letzte Speicherung gesperrt. Was sich seit der letzten Speicherung geändert hat, wurde nicht behalten (Adressbuch, Empfängereinträge); Blöcke, Eingänge und Zahlungen dieser Zeit liest das Wallet beim nächsten Entsperren erneut aus der Blockchain.</translation>
    </message>
    <message>
        <source>Změna v adresáři čeká na uložení. Použij Zopakovat uložení adresáře.</source>
        <translation>Eine Änderung des Adressbuchs wartet auf das Speichern. Verwende Speichern des Adressbuchs wiederholen.</translation>
    </message>
    <message>
        <source>Adresář se nepodařilo ověřit. Zkus ho znovu načíst.</source>
        <translation>Das Adressbuch konnte nicht geprüft werden. Versuche, es erneut zu laden.</translation>
    </message>
    <message>
        <source>Adresář se nepodařilo načíst. Uložené kontakty zůstávají v peněžence.</source>
        <translation>Das Adressbuch konnte nicht geladen werden. Gespeicherte Kontakte bleiben im Wallet.</translation>
    </message>
    <message>
        <source>Nejprve zopakuj uložení předchozí změny adresáře.</source>
        <translation>Wiederhole zuerst das Speichern der vorigen Adressbuchänderung.</translation>
    </message>
    <message>
        <source>Zadej jméno do 80 znaků a celou adresu VORN.</source>
        <translation>Gib einen Namen mit bis zu 80 Zeichen und eine vollständige VORN-Adresse ein.</translation>
    </message>
    <message>
        <source>Tato adresa už je v adresáři. Uprav existující kontakt.</source>
        <translation>Diese Adresse ist bereits im Adressbuch. Bearbeite den vorhandenen Kontakt.</translation>
    </message>
    <message>
        <source>Kontakt se změnil. Znovu načti adresář.</source>
        <translation>Der Kontakt hat sich geändert. Lade das Adressbuch neu.</translation>
    </message>
    <message>
        <source>Ověřuji adresu příjemce…</source>
        <translation>Empfängeradresse wird geprüft…</translation>
    </message>
    <message>
        <source>Kontakt se nepodařilo uložit. Zkontroluj adresu a zkus to znovu.</source>
        <translation>Der Kontakt konnte nicht gespeichert werden. Prüfe die Adresse und versuche es erneut.</translation>
    </message>
    <message>
        <source>Kontakt je uložený.</source>
        <translation>Der Kontakt ist gespeichert.</translation>
    </message>
    <message>
        <source>Kontakt je odstraněný.</source>
        <translation>Der Kontakt ist entfernt.</translation>
    </message>
    <message>
        <source>Kontakt se nepodařilo odstranit.</source>
        <translation>Der Kontakt konnte nicht entfernt werden.</translation>
    </message>
    <message>
        <source>Ukládám změnu adresáře…</source>
        <translation>Adressbuchänderung wird gespeichert…</translation>
    </message>
    <message>
        <source>Změna ještě není potvrzená na disku. Nezavírej peněženku a použij Zopakovat uložení adresáře.</source>
        <translation>Die Änderung ist auf dem Datenträger noch nicht bestätigt. Schließe das Wallet nicht und verwende Speichern des Adressbuchs wiederholen.</translation>
    </message>
    <message>
        <source>Nejprve vyřeš rozpracovanou platbu.</source>
        <translation>Kläre zuerst die begonnene Zahlung.</translation>
    </message>
    <message>
        <source>Opravuji historii peněženky…</source>
        <translation>Wallet-Verlauf wird repariert…</translation>
    </message>
    <message>
        <source>Historie byla znovu načtena. Ověřuji zůstatek.</source>
        <translation>Der Verlauf wurde neu geladen. Guthaben wird geprüft.</translation>
    </message>
    <message>
        <source>Opravenou historii nelze uložit.</source>
        <translation>Der reparierte Verlauf kann nicht gespeichert werden.</translation>
    </message>
    <message>
        <source>Oprava historie selhala.</source>
        <translation>Die Reparatur des Verlaufs ist fehlgeschlagen.</translation>
    </message>
    <message>
        <source>Před opravou se nepodařilo uložit peněženku.</source>
        <translation>Das Wallet konnte vor der Reparatur nicht gespeichert werden.</translation>
    </message>
    <message>
        <source>Původní výstup Genesis nelze ověřit.</source>
        <translation>Die ursprüngliche Genesis-Ausgabe kann nicht geprüft werden.</translation>
    </message>
    <message>
        <source>Původní výstup Genesis nebyl nalezen. Záznam zůstává zachován.</source>
        <translation>Die ursprüngliche Genesis-Ausgabe wurde nicht gefunden. Der Eintrag bleibt erhalten.</translation>
    </message>
    <message>
        <source>Stav Genesis v blockchainu nelze ověřit.</source>
        <translation>Der Genesis-Zustand in der Blockchain kann nicht geprüft werden.</translation>
    </message>
    <message>
        <source>Načítám potvrzenou Genesis transakci…</source>
        <translation>Bestätigte Genesis-Transaktion wird geladen…</translation>
    </message>
    <message>
        <source>Potvrzenou Genesis transakci nelze bezpečně ověřit.</source>
        <translation>Die bestätigte Genesis-Transaktion kann nicht sicher geprüft werden.</translation>
    </message>
    <message>
        <source>Jádro zatím neověřilo vlastnictví převedených Genesis mincí.</source>
        <translation>Der Kern hat den Besitz der umgewandelten Genesis-Münzen noch nicht geprüft.</translation>
    </message>
    <message>
        <source>Genesis transakce byla ověřena a načtena. Ověřuji zůstatek.</source>
        <translation>Die Genesis-Transaktion wurde geprüft und geladen. Guthaben wird geprüft.</translation>
    </message>
    <message>
        <source>Před opravou se nepodařilo zálohovat historii peněženky.</source>
        <translation>Der Wallet-Verlauf konnte vor der Reparatur nicht gesichert werden.</translation>
    </message>
    <message>
        <source>Opravenou historii nelze ověřit.</source>
        <translation>Der reparierte Verlauf kann nicht geprüft werden.</translation>
    </message>
    <message>
        <source>Přímé načtení Genesis selhalo.</source>
        <translation>Das direkte Laden von Genesis ist fehlgeschlagen.</translation>
    </message>
    <message>
        <source>Nejprve dokonči synchronizaci peněženky.</source>
        <translation>Schließe zuerst die Synchronisation des Wallets ab.</translation>
    </message>
    <message>
        <source>Ověřuji původní výstup Genesis…</source>
        <translation>Ursprüngliche Genesis-Ausgabe wird geprüft…</translation>
    </message>
    <message>
        <source>Výstup Genesis není možné bezpečně převést.</source>
        <translation>Die Genesis-Ausgabe kann nicht sicher umgewandelt werden.</translation>
    </message>
    <message>
        <source>Žádný původní dostupný výstup Genesis. Další převod není potřeba.</source>
        <translation>Keine ursprüngliche Genesis-Ausgabe verfügbar. Eine weitere Umwandlung ist nicht nötig.</translation>
    </message>
    <message>
        <source>Genesis už je potvrzeně utracený. Použij Opravit historii peněženky.</source>
        <translation>Genesis ist bestätigt ausgegeben. Verwende Wallet-Verlauf reparieren.</translation>
    </message>
    <message>
        <source>Historie Genesis vyžaduje opravu.</source>
        <translation>Der Genesis-Verlauf muss repariert werden.</translation>
    </message>
    <message>
        <source>Stav původního výstupu Genesis nelze ověřit. Nic nebylo připraveno.</source>
        <translation>Der Zustand der ursprünglichen Genesis-Ausgabe kann nicht geprüft werden. Es wurde nichts vorbereitet.</translation>
    </message>
    <message>
        <source>Genesis: jádro nevrátilo přesně jednu bezpečnou transakci.</source>
        <translation>Genesis: Der Kern hat nicht genau eine sichere Transaktion geliefert.</translation>
    </message>
    <message>
        <source>Genesis: nesouhlasí vstup, částka nebo síťový poplatek.</source>
        <translation>Genesis: Eingang, Betrag oder Netzwerkgebühr stimmen nicht.</translation>
    </message>
    <message>
        <source>Převod Genesis na vlastní adresu. Ověř částku a poplatek; nic zatím nebylo odesláno.</source>
        <translation>Genesis-Umwandlung an die eigene Adresse. Prüfe Betrag und Gebühr; noch wurde nichts gesendet.</translation>
    </message>
    <message>
        <source>Převod Genesis nelze připravit.</source>
        <translation>Die Genesis-Umwandlung kann nicht vorbereitet werden.</translation>
    </message>
    <message>
        <source>Záznam Genesis nelze ověřit.</source>
        <translation>Der Genesis-Eintrag kann nicht geprüft werden.</translation>
    </message>
    <message>
        <source>Ověřuji převod Genesis v blockchainu…</source>
        <translation>Genesis-Umwandlung in der Blockchain wird geprüft…</translation>
    </message>
    <message>
        <source>Stav převodu Genesis nelze ověřit.</source>
        <translation>Der Zustand der Genesis-Umwandlung kann nicht geprüft werden.</translation>
    </message>
    <message>
        <source>Převod Genesis zatím čeká na potvrzení.</source>
        <translation>Die Genesis-Umwandlung wartet noch auf Bestätigung.</translation>
    </message>
    <message>
        <source>Původní výstup není potvrzeně utracený. Záznam zůstává zachován.</source>
        <translation>Die ursprüngliche Ausgabe ist nicht bestätigt ausgegeben. Der Eintrag bleibt erhalten.</translation>
    </message>
    <message>
        <source>Záznam převodu Genesis nelze bezpečně archivovat.</source>
        <translation>Der Eintrag der Genesis-Umwandlung kann nicht sicher archiviert werden.</translation>
    </message>
    <message>
        <source>Těžební odměna</source>
        <translation>Mining-Belohnung</translation>
    </message>
    <message>
        <source>Příjem</source>
        <translation>Empfangen</translation>
    </message>
    <message>
        <source>Odesláno</source>
        <translation>Gesendet</translation>
    </message>
    <message>
        <source>Platba selhala</source>
        <translation>Zahlung fehlgeschlagen</translation>
    </message>
    <message>
        <source>Čeká na potvrzení</source>
        <translation>Wartet auf Bestätigung</translation>
    </message>
    <message>
        <source>Záložní záznam příjemce nelze uložit. Historie používá údaje nativního jádra.</source>
        <translation>Der Sicherungseintrag des Empfängers kann nicht gespeichert werden. Der Verlauf nutzt die Daten des nativen Kerns.</translation>
    </message>
    <message>
        <source>Zůstatek se nepodařilo ověřit.</source>
        <translation>Das Guthaben konnte nicht geprüft werden.</translation>
    </message>
    <message>
        <source>Peněženku se nepodařilo uložit: ve složce peněženky není dost volného místa. Jakmile místo uvolníš, uložení se zopakuje samo.</source>
        <translation>Das Wallet konnte nicht gespeichert werden: Im Wallet-Ordner ist nicht genug Speicherplatz frei. Sobald du Speicherplatz freigibst, wird das Speichern von selbst wiederholt.</translation>
    </message>
    <message>
        <source>Peněženku se nepodařilo uložit: do složky peněženky nelze zapisovat (chybí oprávnění). Jakmile zápis povolíš, uložení se zopakuje samo.</source>
        <translation>Das Wallet konnte nicht gespeichert werden: In den Wallet-Ordner kann nicht geschrieben werden (keine Berechtigung). Sobald du das Schreiben erlaubst, wird das Speichern von selbst wiederholt.</translation>
    </message>
    <message>
        <source>Peněženku se nepodařilo uložit. Uložení se zopakuje samo.</source>
        <translation>Das Wallet konnte nicht gespeichert werden. Das Speichern wird von selbst wiederholt.</translation>
    </message>
    <message>
        <source>Genesis už je utracený. Oprav historii peněženky.</source>
        <translation>Genesis ist bereits ausgegeben. Repariere den Wallet-Verlauf.</translation>
    </message>
    <message>
        <source>Výzva neodpovídá této adrese a síti VORN.</source>
        <translation>Die Anfrage passt nicht zu dieser Adresse und dem VORN-Netzwerk.</translation>
    </message>
    <message>
        <source>Podpis je připraven pro přihlášení těžaře.</source>
        <translation>Die Signatur ist für die Anmeldung des Miners bereit.</translation>
    </message>
    <message>
        <source>Záznam farnosti se nepodařilo otevřít.</source>
        <translation>Der Pfarreieintrag konnte nicht geöffnet werden.</translation>
    </message>
    <message>
        <source>normální</source>
        <translation>normal</translation>
    </message>
    <message>
        <source>varování</source>
        <translation>Warnung</translation>
    </message>
    <message>
        <source>pozastavená</source>
        <translation>ausgesetzt</translation>
    </message>
    <message>
        <source>Záznam farnosti neodpovídá této peněžence nebo neobsahuje platný stav.</source>
        <translation>Der Pfarreieintrag passt nicht zu diesem Wallet oder enthält keinen gültigen Zustand.</translation>
    </message>
    <message>
        <source>Záznam farnosti načten.</source>
        <translation>Pfarreieintrag geladen.</translation>
    </message>
    <message>
        <source>Zadej nativní adresu příjemce a kladnou částku s nejvýše osmi desetinnými místy.</source>
        <translation>Gib die native Adresse des Empfängers und einen positiven Betrag mit höchstens acht Nachkommastellen ein.</translation>
    </message>
    <message>
        <source>Zadej adresu příjemce a kladnou částku.</source>
        <translation>Gib die Adresse des Empfängers und einen positiven Betrag ein.</translation>
    </message>
    <message>
        <source>Nahrávku nelze přiložit. Nahraj ji znovu nebo ji odeber.</source>
        <translation>Die Aufnahme kann nicht angehängt werden. Nimm sie neu auf oder entferne sie.</translation>
    </message>
    <message>
        <source>Variabilní symbol musí obsahovat 1 až 10 číslic.</source>
        <translation>Das variable Symbol muss 1 bis 10 Ziffern haben.</translation>
    </message>
    <message>
        <source>Připravuji platbu a počítám síťový poplatek…</source>
        <translation>Zahlung wird vorbereitet und Netzwerkgebühr berechnet…</translation>
    </message>
    <message>
        <source>Neplatná adresa VORN.</source>
        <translation>Ungültige VORN-Adresse.</translation>
    </message>
    <message>
        <source>Oltář potřebuje hlavní příjmovou adresu VORN.</source>
        <translation>Der Altar braucht eine VORN-Hauptempfangsadresse.</translation>
    </message>
    <message>
        <source>Pro zprávu nebo zvuk použij hlavní příjmovou adresu VORN.</source>
        <translation>Verwende für Nachricht oder Audio die VORN-Hauptempfangsadresse.</translation>
    </message>
    <message>
        <source>Variabilní symbol nesouhlasí s adresou příjemce.</source>
        <translation>Das variable Symbol passt nicht zur Adresse des Empfängers.</translation>
    </message>
    <message>
        <source>Pro platbu s variabilním symbolem použij hlavní adresu příjemce.</source>
        <translation>Verwende für eine Zahlung mit variablem Symbol die Hauptadresse des Empfängers.</translation>
    </message>
    <message>
        <source>Adresu s variabilním symbolem se nepodařilo vytvořit.</source>
        <translation>Die Adresse mit variablem Symbol konnte nicht erstellt werden.</translation>
    </message>
    <message>
        <source>Údaje připravené platby se neshodují.</source>
        <translation>Die Angaben der vorbereiteten Zahlung stimmen nicht überein.</translation>
    </message>
    <message>
        <source>Částky jednotlivých plateb vrácené jádrem se neshodují.</source>
        <translation>Die vom Kern gelieferten Beträge der einzelnen Zahlungen stimmen nicht überein.</translation>
    </message>
    <message>
        <source>Zkontroluj všechny příjemce, částky a poplatek jedné transakce.</source>
        <translation>Prüfe alle Empfänger, Beträge und die Gebühr der einen Transaktion.</translation>
    </message>
    <message>
        <source>Před odesláním ověř příjemce, částku a poplatek.</source>
        <translation>Prüfe vor dem Senden Empfänger, Betrag und Gebühr.</translation>
    </message>
    <message>
        <source>Genesis potřebuje nejprve převod na vlastní adresu. Použij Připravit převod Genesis.</source>
        <translation>Genesis braucht zuerst eine Umwandlung an die eigene Adresse. Verwende Genesis-Umwandlung vorbereiten.</translation>
    </message>
    <message>
        <source>Hromadnou platbu nelze sestavit jako jednu transakci. Zkontroluj dostupný zůstatek nebo zkrať seznam.</source>
        <translation>Die Sammelzahlung lässt sich nicht als eine Transaktion bilden. Prüfe das verfügbare Guthaben oder kürze die Liste.</translation>
    </message>
    <message>
        <source>Platbu se nepodařilo připravit. Ověř adresu, spojení a dostupný zůstatek včetně poplatku.</source>
        <translation>Die Zahlung konnte nicht vorbereitet werden. Prüfe Adresse, Verbindung und verfügbares Guthaben einschließlich Gebühr.</translation>
    </message>
    <message>
        <source>Platbu nelze sestavit: tato částka by se skládala z tolika drobných příjmů, že by se v jejich kruzích opakovalo příliš mnoho stejných členů. Pošli teď menší částku a zbytek v další platbě.</source>
        <translation>Die Zahlung kann nicht erstellt werden: Dieser Betrag würde aus so vielen kleinen Eingängen bestehen, dass sich in ihren Ringen zu viele gleiche Mitglieder wiederholen würden. Sende jetzt einen kleineren Betrag und den Rest in einer späteren Zahlung.</translation>
    </message>
    <message>
        <source>Hromadnou platbu nelze sestavit: její součet by se skládal z tolika drobných příjmů, že by se v jejich kruzích opakovalo příliš mnoho stejných členů. Pošli teď méně příjemců nebo menší částky a zbytek v další platbě.</source>
        <translation>Die Sammelzahlung kann nicht erstellt werden: Ihre Summe würde aus so vielen kleinen Eingängen bestehen, dass sich in ihren Ringen zu viele gleiche Mitglieder wiederholen würden. Sende jetzt an weniger Empfänger oder kleinere Beträge und den Rest in einer späteren Zahlung.</translation>
    </message>
    <message>
        <source>Částka i se síťovým poplatkem je vyšší než zůstatek k odeslání · %1 VORN.</source>
        <translation>Der Betrag samt Netzwerkgebühr übersteigt das zum Senden verfügbare Guthaben · %1 VORN.</translation>
    </message>
    <message>
        <source>Připravuji části velké platby a počítám celkový poplatek…</source>
        <translation>Teile einer großen Zahlung werden vorbereitet und die Gesamtgebühr berechnet…</translation>
    </message>
    <message>
        <source>Velkou platbu se nepodařilo připravit.</source>
        <translation>Die große Zahlung konnte nicht vorbereitet werden.</translation>
    </message>
    <message>
        <source>Platba je pro místní záznam příliš velká. Zkus menší částku.</source>
        <translation>Die Zahlung ist für den lokalen Eintrag zu groß. Versuche einen kleineren Betrag.</translation>
    </message>
    <message>
        <source>Seznam hromadné platby je příliš dlouhý.</source>
        <translation>Die Liste der Sammelzahlung ist zu lang.</translation>
    </message>
    <message>
        <source>Řádek %1: zadej adresu VORN bez VS a kladnou částku s nejvýše osmi desetinnými místy.</source>
        <translation>Zeile %1: Gib eine VORN-Adresse ohne variables Symbol und einen positiven Betrag mit höchstens acht Nachkommastellen ein.</translation>
    </message>
    <message>
        <source>Řádek %1: příjemce už je v seznamu.</source>
        <translation>Zeile %1: Der Empfänger steht bereits in der Liste.</translation>
    </message>
    <message>
        <source>Celková částka je příliš vysoká.</source>
        <translation>Der Gesamtbetrag ist zu hoch.</translation>
    </message>
    <message>
        <source>Hromadná platba potřebuje 2 až 100 příjemců.</source>
        <translation>Eine Sammelzahlung braucht 2 bis 100 Empfänger.</translation>
    </message>
    <message>
        <source>Ověřuji příjemce a počítám síťový poplatek…</source>
        <translation>Empfänger werden geprüft und Netzwerkgebühr berechnet…</translation>
    </message>
    <message>
        <source>Příjemce %1 nemá platnou adresu VORN bez VS.</source>
        <translation>Empfänger %1 hat keine gültige VORN-Adresse ohne variables Symbol.</translation>
    </message>
    <message>
        <source>Adresy příjemců se nepodařilo ověřit.</source>
        <translation>Die Adressen der Empfänger konnten nicht geprüft werden.</translation>
    </message>
    <message>
        <source>Platbu se nepodařilo bezpečně uložit.</source>
        <translation>Die Zahlung konnte nicht sicher gespeichert werden.</translation>
    </message>
    <message>
        <source>Platba byla předána. Uložení zprávy nebo zvuku se dokončí automaticky; původní záznam zůstává zachovaný.</source>
        <translation>Die Zahlung wurde weitergegeben. Das Speichern von Nachricht oder Audio wird automatisch abgeschlossen; der ursprüngliche Eintrag bleibt erhalten.</translation>
    </message>
    <message>
        <source>Platba byla předána. Záznam o předání se nepodařilo uzavřít.</source>
        <translation>Die Zahlung wurde weitergegeben. Der Weitergabeeintrag konnte nicht abgeschlossen werden.</translation>
    </message>
    <message>
        <source>Transakce předána uzlu. Čeká na potvrzení v bloku.</source>
        <translation>Transaktion an den Knoten übergeben. Wartet auf Bestätigung in einem Block.</translation>
    </message>
    <message>
        <source>Heslo nesouhlasí.</source>
        <translation>Das Passwort stimmt nicht.</translation>
    </message>
    <message>
        <source>Podpis se nepodařilo vytvořit a ověřit. Zkus to znovu.</source>
        <translation>Die Signatur konnte nicht erstellt und geprüft werden. Versuche es erneut.</translation>
    </message>
    <message>
        <source>Předávám podepsanou platbu uzlu…</source>
        <translation>Signierte Zahlung wird an den Knoten übergeben…</translation>
    </message>
    <message>
        <source>Uzel platbu zatím neeviduje. Stejnou podepsanou transakci peněženka znovu předá automaticky.</source>
        <translation>Der Knoten führt die Zahlung noch nicht. Das Wallet übergibt dieselbe signierte Transaktion automatisch erneut.</translation>
    </message>
    <message>
        <source>Stav platby zatím nelze ověřit. Záznam zůstává uložený a kontrola pokračuje automaticky.</source>
        <translation>Der Zahlungsstatus kann noch nicht geprüft werden. Der Eintrag bleibt gespeichert und die Prüfung läuft automatisch weiter.</translation>
    </message>
    <message>
        <source>Síť transakci eviduje. Peněženka ověřuje místní záznam a použití mincí; kontrola pokračuje automaticky.</source>
        <translation>Das Netzwerk führt die Transaktion. Das Wallet prüft den lokalen Eintrag und die Verwendung der Münzen; die Prüfung läuft automatisch weiter.</translation>
    </message>
    <message>
        <source>Ověřuji stav původní transakce v síti…</source>
        <translation>Zustand der ursprünglichen Transaktion im Netzwerk wird geprüft…</translation>
    </message>
    <message>
        <source>Uzel platbu přijal. Uložení peněženky ještě není potvrzené; ověření se zopakuje automaticky.</source>
        <translation>Der Knoten hat die Zahlung angenommen. Das Speichern des Wallets ist noch nicht bestätigt; die Prüfung wird automatisch wiederholt.</translation>
    </message>
    <message>
        <source>Uzel platbu přijal, ale peněženku se nepodařilo uložit: ve složce peněženky není dost volného místa. Uvolni místo a použij Zopakovat uložení peněženky.</source>
        <translation>Der Knoten hat die Zahlung angenommen, aber das Wallet konnte nicht gespeichert werden: Im Wallet-Ordner ist nicht genug Speicherplatz frei. Gib Speicherplatz frei und verwende Speichern des Wallets wiederholen.</translation>
    </message>
    <message>
        <source>Uzel platbu přijal, ale peněženku se nepodařilo uložit: do složky peněženky nelze zapisovat (chybí oprávnění). Povol zápis a použij Zopakovat uložení peněženky.</source>
        <translation>Der Knoten hat die Zahlung angenommen, aber das Wallet konnte nicht gespeichert werden: In den Wallet-Ordner kann nicht geschrieben werden (keine Berechtigung). Erlaube das Schreiben und verwende Speichern des Wallets wiederholen.</translation>
    </message>
    <message>
        <source>Ukládám peněženku…</source>
        <translation>Speichere das Wallet…</translation>
    </message>
    <message>
        <source>Uzel zatím nepotvrdil aktivaci stakingu.</source>
        <translation>Der Knoten hat die Staking-Aktivierung noch nicht bestätigt.</translation>
    </message>
    <message>
        <source>Staking se nepodařilo načíst. Ověř synchronizaci a zkus to znovu.</source>
        <translation>Staking konnte nicht geladen werden. Prüfe die Synchronisation und versuche es erneut.</translation>
    </message>
    <message>
        <source>Zadej kladnou částku VORN a vyber dobu vkladu.</source>
        <translation>Gib einen positiven VORN-Betrag ein und wähle eine Einlagedauer.</translation>
    </message>
    <message>
        <source>Připravuji stakingovou transakci a počítám poplatek…</source>
        <translation>Staking-Transaktion wird vorbereitet und Gebühr berechnet…</translation>
    </message>
    <message>
        <source>Jádro nevrátilo úplné údaje transakce.</source>
        <translation>Der Kern hat keine vollständigen Transaktionsdaten geliefert.</translation>
    </message>
    <message>
        <source>Před odesláním ověř údaje stakingové transakce.</source>
        <translation>Prüfe vor dem Senden die Angaben der Staking-Transaktion.</translation>
    </message>
    <message>
        <source>Stakingovou transakci se nepodařilo připravit. Ověř synchronizaci a dostupný zůstatek.</source>
        <translation>Die Staking-Transaktion konnte nicht vorbereitet werden. Prüfe die Synchronisation und das verfügbare Guthaben.</translation>
    </message>
    <message>
        <source>Stakingovou transakci nelze sestavit: vklad by se skládal z tolika drobných příjmů, že by se v jejich kruzích opakovalo příliš mnoho stejných členů. Vlož teď menší částku a zbytek v dalším vkladu.</source>
        <translation>Die Staking-Transaktion kann nicht erstellt werden: Die Einlage würde aus so vielen kleinen Eingängen bestehen, dass sich in ihren Ringen zu viele gleiche Mitglieder wiederholen würden. Lege jetzt einen kleineren Betrag ein und den Rest in einer späteren Einlage.</translation>
    </message>
    <message>
        <source>Synchronizuji peněženku…</source>
        <translation>Wallet wird synchronisiert…</translation>
    </message>
    <message>
        <source>Ověřuji spojení a stav peněženky…</source>
        <translation>Verbindung und Zustand des Wallets werden geprüft…</translation>
    </message>
    <message>
        <source>Výška hlavní sítě není dostupná.</source>
        <translation>Die Höhe des Hauptnetzes ist nicht verfügbar.</translation>
    </message>
    <message>
        <source>Synchronizace pokračuje…</source>
        <translation>Synchronisation läuft weiter…</translation>
    </message>
    <message>
        <source>Výška peněženky není dostupná.</source>
        <translation>Die Höhe des Wallets ist nicht verfügbar.</translation>
    </message>
    <message>
        <source>Ověřuji zůstatek peněženky…</source>
        <translation>Wallet-Guthaben wird geprüft…</translation>
    </message>
    <message>
        <source>Jádro nevrátilo výsledek synchronizace.</source>
        <translation>Der Kern hat kein Synchronisationsergebnis geliefert.</translation>
    </message>
    <message>
        <source>Synchronizace jádra selhala.</source>
        <translation>Die Synchronisation des Kerns ist fehlgeschlagen.</translation>
    </message>
    <message>
        <source>Heslo nesouhlasí. Boží slova zůstávají skrytá.</source>
        <translation>Das Passwort stimmt nicht. Die Gottesworte bleiben verborgen.</translation>
    </message>
    <message>
        <source>Tato peněženka nemá obnovovací frázi.</source>
        <translation>Dieses Wallet hat keine Wiederherstellungsphrase.</translation>
    </message>
    <message>
        <source>Obnovovací frázi se nepodařilo načíst.</source>
        <translation>Die Wiederherstellungsphrase konnte nicht geladen werden.</translation>
    </message>
    <message>
        <source>Adresa s variabilním symbolem je připravená.</source>
        <translation>Die Adresse mit variablem Symbol ist bereit.</translation>
    </message>
    <message>
        <source>Příjem zpráv a zvuku se zatím nepodařilo zapnout. Peněženka to zkusí znovu automaticky.</source>
        <translation>Der Empfang von Nachrichten und Audio ließ sich noch nicht einschalten. Das Wallet versucht es automatisch erneut.</translation>
    </message>
    <message>
        <source>Příjem zpráv a zvuku je zapnutý pro tuto adresu.</source>
        <translation>Der Empfang von Nachrichten und Audio ist für diese Adresse eingeschaltet.</translation>
    </message>
    <message>
        <source>K platbě není dostupná ověřená příloha. Doručení může ještě probíhat.</source>
        <translation>Für die Zahlung ist kein geprüfter Anhang verfügbar. Die Zustellung läuft eventuell noch.</translation>
    </message>
    <message>
        <source>Přehrávám ověřený zvuk k platbě.</source>
        <translation>Geprüftes Audio zur Zahlung wird abgespielt.</translation>
    </message>
    <message>
        <source>Zvuk k platbě nemá podobu hlasové poznámky, proto se sám nepřehrál. Pustit si ho můžeš ručně.</source>
        <translation>Der Ton zur Zahlung hat nicht die Form einer Sprachnotiz und wurde deshalb nicht von selbst abgespielt. Du kannst ihn von Hand abspielen.</translation>
    </message>
    <message>
        <source>Zpráva k platbě byla ověřena a dešifrována.</source>
        <translation>Die Nachricht zur Zahlung wurde geprüft und entschlüsselt.</translation>
    </message>
    <message>
        <source>Příjemce zatím nemá ověřený příjem příloh nebo služba neodpovídá. Otevření nové peněženky příjem zapne automaticky. Platbu lze připravit znovu po obnovení služby nebo bez přílohy.</source>
        <translation>Der Empfänger hat noch keinen geprüften Empfang von Anhängen oder der Dienst antwortet nicht. Beim Öffnen des neuen Wallets wird der Empfang automatisch eingeschaltet. Die Zahlung lässt sich nach Wiederherstellung des Dienstes oder ohne Anhang erneut vorbereiten.</translation>
    </message>
    <message>
        <source>Pro zprávu nebo zvuk k platbě zvol jinou peněženku než tuto.</source>
        <translation>Wähle für Nachricht oder Audio zur Zahlung ein anderes Wallet als dieses.</translation>
    </message>
    <message>
        <source>Zpráva nebo nahrávka není platná. Zpráva může mít nejvýše 4096 bajtů v UTF-8.</source>
        <translation>Die Nachricht oder Aufnahme ist ungültig. Eine Nachricht darf höchstens 4096 Byte in UTF-8 haben.</translation>
    </message>
    <message>
        <source>Služba zatím nepodporuje zprávy k platbám. Platba nebyla připravena; zkus to po aktualizaci služby.</source>
        <translation>Der Dienst unterstützt noch keine Nachrichten zu Zahlungen. Die Zahlung wurde nicht vorbereitet; versuche es nach einer Aktualisierung des Dienstes.</translation>
    </message>
    <message>
        <source>Platba byla odeslána. Příloha je bezpečně uložená a její doručení se zopakuje automaticky.</source>
        <translation>Die Zahlung wurde gesendet. Der Anhang ist sicher gespeichert und seine Zustellung wird automatisch wiederholt.</translation>
    </message>
    <message>
        <source>Doručuji šifrovanou přílohu k platbě…</source>
        <translation>Verschlüsselter Anhang zur Zahlung wird zugestellt…</translation>
    </message>
    <message>
        <source>Platba byla odeslána a její příloha doručena do schránky příjemce.</source>
        <translation>Die Zahlung wurde gesendet und ihr Anhang in das Postfach des Empfängers zugestellt.</translation>
    </message>
    <message>
        <source>Žádné zprávy ani zvukové přílohy nečekají na doručení.</source>
        <translation>Keine Nachrichten oder Audioanhänge warten auf Zustellung.</translation>
    </message>
    <message>
        <source>Rozpracovanou přílohu nelze načíst.</source>
        <translation>Der begonnene Anhang kann nicht geladen werden.</translation>
    </message>
    <message>
        <source>Rozpracovanou přílohu nelze ověřit.</source>
        <translation>Der begonnene Anhang kann nicht geprüft werden.</translation>
    </message>
    <message>
        <source>V češtině často odděluje tečka před třemi číslicemi tisíce. Pro desetinná místa použij čárku, například 1,5.</source>
        <translation>Im Tschechischen trennt ein Punkt vor drei Ziffern oft die Tausender. Verwende für Dezimalstellen ein Komma, wie in 1,5.</translation>
    </message>
    <message>
        <source>Řádek %1: v češtině často odděluje tečka před třemi číslicemi tisíce. Pro desetinná místa použij čárku, například 1,5.</source>
        <translation>Zeile %1: Im Tschechischen trennt ein Punkt vor drei Ziffern oft die Tausender. Verwende für Dezimalstellen ein Komma, wie in 1,5.</translation>
    </message>
    <message>
        <source>V angličtině odděluje čárka před třemi číslicemi tisíce. Pro desetinná místa použij tečku, například 1.5.</source>
        <translation>Im Englischen trennt ein Komma vor drei Ziffern die Tausender. Verwende für Dezimalstellen einen Punkt, wie in 1.5.</translation>
    </message>
    <message>
        <source>Řádek %1: v angličtině odděluje čárka před třemi číslicemi tisíce. Pro desetinná místa použij tečku, například 1.5.</source>
        <translation>Zeile %1: Im Englischen trennt ein Komma vor drei Ziffern die Tausender. Verwende für Dezimalstellen einen Punkt, wie in 1.5.</translation>
    </message>
    <message>
        <source>V němčině odděluje tečka před třemi číslicemi tisíce. Pro desetinná místa použij čárku, například 1,5.</source>
        <translation>Im Deutschen trennt ein Punkt vor drei Ziffern die Tausender. Verwende für Dezimalstellen ein Komma, wie in 1,5.</translation>
    </message>
    <message>
        <source>Řádek %1: v němčině odděluje tečka před třemi číslicemi tisíce. Pro desetinná místa použij čárku, například 1,5.</source>
        <translation>Zeile %1: Im Deutschen trennt ein Punkt vor drei Ziffern die Tausender. Verwende für Dezimalstellen ein Komma, wie in 1,5.</translation>
    </message>
    <message>
        <source>Peněženka je zamčená. Kniha zůstává otevřená.</source>
        <translation>Das Wallet ist gesperrt. Das Buch bleibt geöffnet.</translation>
    </message>
    <message>
        <source>Platba nebyla odeslána: záznam platby nelze uložit, ve složce peněženky není dost volného místa. Uvolni místo na disku a odešli ji znovu.</source>
        <translation>Die Zahlung wurde nicht gesendet: Ihr Eintrag kann nicht gespeichert werden, im Wallet-Ordner ist nicht genug Speicherplatz frei. Gib Speicherplatz frei und sende sie erneut.</translation>
    </message>
    <message>
        <source>Platba nebyla odeslána: záznam platby nelze uložit, do složky peněženky nelze zapisovat (chybí oprávnění). Povol zápis a odešli ji znovu.</source>
        <translation>Die Zahlung wurde nicht gesendet: Ihr Eintrag kann nicht gespeichert werden, in den Wallet-Ordner kann nicht geschrieben werden (keine Berechtigung). Erlaube das Schreiben und sende sie erneut.</translation>
    </message>
    <message>
        <source>Platba nebyla odeslána: záznam platby se nepodařilo bezpečně uložit.</source>
        <translation>Die Zahlung wurde nicht gesendet: Ihr Eintrag konnte nicht sicher gespeichert werden.</translation>
    </message>
    <message>
        <source>Změna adresáře ještě není uložená na disku: ve složce peněženky není dost volného místa. Jakmile místo uvolníš, uložení se zopakuje samo, nebo použij Zopakovat uložení adresáře. Do té doby peněženku nezavírej.</source>
        <translation>Die Adressbuchänderung ist noch nicht auf dem Datenträger gespeichert: Im Wallet-Ordner ist nicht genug Speicherplatz frei. Sobald du Speicherplatz freigibst, wird das Speichern von selbst wiederholt, oder verwende Speichern des Adressbuchs wiederholen. Bis dahin schließe das Wallet nicht.</translation>
    </message>
    <message>
        <source>Změna adresáře ještě není uložená na disku: do složky peněženky nelze zapisovat (chybí oprávnění). Jakmile zápis povolíš, uložení se zopakuje samo, nebo použij Zopakovat uložení adresáře. Do té doby peněženku nezavírej.</source>
        <translation>Die Adressbuchänderung ist noch nicht auf dem Datenträger gespeichert: In den Wallet-Ordner kann nicht geschrieben werden (keine Berechtigung). Sobald du das Schreiben erlaubst, wird das Speichern von selbst wiederholt, oder verwende Speichern des Adressbuchs wiederholen. Bis dahin schließe das Wallet nicht.</translation>
    </message>
    <message>
        <source>Změna adresáře ještě není potvrzená na disku. Uložení se zopakuje samo, nebo použij Zopakovat uložení adresáře. Do té doby peněženku nezavírej.</source>
        <translation>Die Adressbuchänderung ist noch nicht auf dem Datenträger bestätigt. Das Speichern wird von selbst wiederholt, oder verwende Speichern des Adressbuchs wiederholen. Bis dahin schließe das Wallet nicht.</translation>
    </message>
</context>
<context>
    <name>WalletBooks</name>
    <message>
        <source>Seznam peněženek se nepodařilo ověřit.</source>
        <translation>Die Wallet-Liste konnte nicht geprüft werden.</translation>
    </message>
    <message>
        <source>Nejdřív dokonči nebo zruš rozpracovanou platbu.</source>
        <translation>Schließe zuerst die begonnene Zahlung ab oder brich sie ab.</translation>
    </message>
    <message>
        <source>Poslední změnu peněženky se nepodařilo uložit. Nejdřív ji ulož, nebo zavři knihu a změnu zahoď.</source>
        <translation>Die letzte Änderung des Wallets konnte nicht gespeichert werden. Speichere sie zuerst oder schließe das Buch und verwirf die Änderung.</translation>
    </message>
    <message>
        <source>Vybraná peněženka je připravená k odemčení.</source>
        <translation>Das ausgewählte Wallet ist bereit zum Entsperren.</translation>
    </message>
    <message>
        <source>Výběr peněženky se nepodařilo uložit.</source>
        <translation>Die Wallet-Auswahl konnte nicht gespeichert werden.</translation>
    </message>
    <message>
        <source>Zkontroluj heslo peněženky.</source>
        <translation>Prüfe das Wallet-Passwort.</translation>
    </message>
    <message>
        <source>Zadej všech 25 slov nativní zálohy ve správném pořadí.</source>
        <translation>Gib alle 25 Wörter der nativen Sicherung in der richtigen Reihenfolge ein.</translation>
    </message>
    <message>
        <source>Vyber záložní soubor a zadej vlastní slova.</source>
        <translation>Wähle die Sicherungsdatei und gib deine eigenen Wörter ein.</translation>
    </message>
    <message>
        <source>Vyber záložní soubor mimo složku peněženky.</source>
        <translation>Wähle eine Sicherungsdatei außerhalb des Wallet-Ordners.</translation>
    </message>
    <message>
        <source>Pro novou peněženku nelze vytvořit složku.</source>
        <translation>Für das neue Wallet kann kein Ordner angelegt werden.</translation>
    </message>
    <message>
        <source>Připravuji peněženku…</source>
        <translation>Wallet wird vorbereitet…</translation>
    </message>
    <message>
        <source>Záložní soubor se nepodařilo načíst.</source>
        <translation>Die Sicherungsdatei konnte nicht geladen werden.</translation>
    </message>
    <message>
        <source>Místní jádro se nepodařilo otevřít.</source>
        <translation>Der lokale Kern konnte nicht geöffnet werden.</translation>
    </message>
    <message>
        <source>Jádro odmítlo operaci. Zkontroluj slova a vybranou zálohu.</source>
        <translation>Der Kern hat den Vorgang abgelehnt. Prüfe die Wörter und die gewählte Sicherung.</translation>
    </message>
    <message>
        <source>Novou peněženku se nepodařilo uložit: ve složce peněženky není dost volného místa. Uvolni místo na disku a zkus to znovu.</source>
        <translation>Das neue Wallet konnte nicht gespeichert werden: Im Wallet-Ordner ist nicht genug Speicherplatz frei. Gib Speicherplatz frei und versuche es erneut.</translation>
    </message>
    <message>
        <source>Novou peněženku se nepodařilo uložit: do složky peněženky nelze zapisovat (chybí oprávnění). Povol zápis a zkus to znovu.</source>
        <translation>Das neue Wallet konnte nicht gespeichert werden: In den Wallet-Ordner kann nicht geschrieben werden (keine Berechtigung). Erlaube das Schreiben und versuche es erneut.</translation>
    </message>
    <message>
        <source>Jádro nevrátilo nativní adresu VORN.</source>
        <translation>Der Kern hat keine native VORN-Adresse geliefert.</translation>
    </message>
    <message>
        <source>Tuto adresu už máš mezi uloženými peněženkami.</source>
        <translation>Diese Adresse hast du bereits unter deinen gespeicherten Wallets.</translation>
    </message>
    <message>
        <source>Záloha neobsahuje nativní peněženku s 25 slovy.</source>
        <translation>Die Sicherung enthält kein natives Wallet mit 25 Wörtern.</translation>
    </message>
    <message>
        <source>Uložení a kontrola záložního souboru se nezdařily.</source>
        <translation>Speichern und Prüfen der Sicherungsdatei sind fehlgeschlagen.</translation>
    </message>
    <message>
        <source>Ověření nové peněženky selhalo.</source>
        <translation>Die Prüfung des neuen Wallets ist fehlgeschlagen.</translation>
    </message>
    <message>
        <source>Stav původní peněženky se změnil. Otevři ji a zkus to znovu.</source>
        <translation>Der Zustand des ursprünglichen Wallets hat sich geändert. Öffne es und versuche es erneut.</translation>
    </message>
    <message>
        <source>Nová peněženka je vybraná.</source>
        <translation>Das neue Wallet ist ausgewählt.</translation>
    </message>
    <message>
        <source>Záložní soubor %1 se nepodařilo uložit: jeho složka neexistuje. Vyber jiné umístění.</source>
        <translation>Die Sicherungsdatei %1 konnte nicht gespeichert werden: Ihr Ordner existiert nicht. Wähle einen anderen Ort.</translation>
    </message>
    <message>
        <source>Záložní soubor %1 se nepodařilo uložit: ve složce není dost volného místa. Uvolni místo nebo vyber jiné umístění.</source>
        <translation>Die Sicherungsdatei %1 konnte nicht gespeichert werden: In ihrem Ordner ist nicht genug Speicherplatz frei. Gib Speicherplatz frei oder wähle einen anderen Ort.</translation>
    </message>
    <message>
        <source>Záložní soubor %1 se nepodařilo uložit: do složky nelze zapisovat (chybí oprávnění). Vyber jiné umístění.</source>
        <translation>Die Sicherungsdatei %1 konnte nicht gespeichert werden: In ihren Ordner kann nicht geschrieben werden (keine Berechtigung). Wähle einen anderen Ort.</translation>
    </message>
    <message>
        <source>Záložní soubor %1 se nepodařilo uložit: souborový systém složky nepřijímá některý znak jeho názvu. Vyber jiný název nebo jiné umístění.</source>
        <translation>Die Sicherungsdatei %1 konnte nicht gespeichert werden: Das Dateisystem ihres Ordners nimmt ein Zeichen ihres Namens nicht an. Wähle einen anderen Namen oder einen anderen Ort.</translation>
    </message>
    <message>
        <source>Záložní soubor %1 se po uložení nepodařilo přečíst beze změny. Vyber jiné umístění.</source>
        <translation>Die Sicherungsdatei %1 ließ sich nach dem Speichern nicht unverändert lesen. Wähle einen anderen Ort.</translation>
    </message>
    <message>
        <source>Zadej vlastní slova (nejvýš 2048 znaků).</source>
        <translation>Gib deine eigenen Wörter ein (höchstens 2048 Zeichen).</translation>
    </message>
    <message>
        <source>Záložní soubor %1 je symbolický odkaz. Vyber soubor, ne odkaz.</source>
        <translation>Die Sicherungsdatei %1 ist ein symbolischer Link. Wähle eine Datei, keinen Link.</translation>
    </message>
</context>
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
        <source>Toto sestavení nemá adresu oltáře. Příspěvky jsou vypnuté, aby mince neodešly na adresu, ke které nikdo nemá klíče.</source>
        <translation>Dieser Build hat keine Altaradresse. Gaben sind abgeschaltet, damit keine Münzen an eine Adresse gehen, deren Schlüssel niemand besitzt.</translation>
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
    <message numerus="yes">
        <source>Skutečný režim: %1 · %2 · %n vláken · limit %3 %</source>
        <translation>
            <numerusform>Tatsächlicher Modus: %1 · %2 · %n Thread · Limit %3 %</numerusform>
            <numerusform>Tatsächlicher Modus: %1 · %2 · %n Threads · Limit %3 %</numerusform>
        </translation>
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
    <message>
        <source>Nahrávku se nepodařilo přehrát.</source>
        <translation>Die Aufnahme konnte nicht abgespielt werden.</translation>
    </message>
    <message>
        <source>Nepodařilo se vytvořit dočasný adresář pro zvuk.</source>
        <translation>Ein temporärer Ordner für das Audio konnte nicht angelegt werden.</translation>
    </message>
    <message>
        <source>Povol přístup k mikrofonu v nastavení systému.</source>
        <translation>Erlaube den Zugriff auf das Mikrofon in den Systemeinstellungen.</translation>
    </message>
    <message>
        <source>Systém nenašel dostupný mikrofon.</source>
        <translation>Das System hat kein verfügbares Mikrofon gefunden.</translation>
    </message>
    <message>
        <source>Systém nemá dostupný kodek Opus ani AAC.</source>
        <translation>Das System hat weder einen Opus- noch einen AAC-Codec.</translation>
    </message>
    <message>
        <source>Nahrávku se nepodařilo uložit.</source>
        <translation>Die Aufnahme konnte nicht gespeichert werden.</translation>
    </message>
    <message>
        <source>Nahrávka je prázdná nebo překročila velikostní limit.</source>
        <translation>Die Aufnahme ist leer oder überschreitet die Größengrenze.</translation>
    </message>
    <message>
        <source>Zvuk může trvat nejvýše 30 sekund.</source>
        <translation>Audio darf höchstens 30 Sekunden dauern.</translation>
    </message>
    <message>
        <source>Vyber místní MP3 soubor.</source>
        <translation>Wähle eine lokale MP3-Datei.</translation>
    </message>
    <message>
        <source>MP3 soubor nelze otevřít.</source>
        <translation>Die MP3-Datei kann nicht geöffnet werden.</translation>
    </message>
    <message>
        <source>MP3 musí být platná nahrávka do 30 sekund a 512 kB.</source>
        <translation>Eine MP3 muss eine gültige Aufnahme bis 30 Sekunden und 512 kB sein.</translation>
    </message>
    <message>
        <source>MP3 soubor se nepodařilo přiložit.</source>
        <translation>Die MP3-Datei konnte nicht angehängt werden.</translation>
    </message>
    <message>
        <source>Nahrávku se nepodařilo uložit k přehrání.</source>
        <translation>Die Aufnahme konnte nicht zum Abspielen gespeichert werden.</translation>
    </message>
    <message>
        <source>V češtině často odděluje tečka před třemi číslicemi tisíce. Pro desetinná místa použij čárku, například 1,5.</source>
        <translation>Im Tschechischen trennt ein Punkt vor drei Ziffern oft die Tausender. Verwende für Dezimalstellen ein Komma, wie in 1,5.</translation>
    </message>
    <message>
        <source>V angličtině odděluje čárka před třemi číslicemi tisíce. Pro desetinná místa použij tečku, například 1.5.</source>
        <translation>Im Englischen trennt ein Komma vor drei Ziffern die Tausender. Verwende für Dezimalstellen einen Punkt, wie in 1.5.</translation>
    </message>
    <message>
        <source>V němčině odděluje tečka před třemi číslicemi tisíce. Pro desetinná místa použij čárku, například 1,5.</source>
        <translation>Im Deutschen trennt ein Punkt vor drei Ziffern die Tausender. Verwende für Dezimalstellen ein Komma, wie in 1,5.</translation>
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
    <message>
        <source>V češtině často odděluje tečka před třemi číslicemi tisíce. Pro desetinná místa použij čárku, například 1,5.</source>
        <translation>Im Tschechischen trennt ein Punkt vor drei Ziffern oft die Tausender. Verwende für Dezimalstellen ein Komma, wie in 1,5.</translation>
    </message>
    <message>
        <source>V angličtině odděluje čárka před třemi číslicemi tisíce. Pro desetinná místa použij tečku, například 1.5.</source>
        <translation>Im Englischen trennt ein Komma vor drei Ziffern die Tausender. Verwende für Dezimalstellen einen Punkt, wie in 1.5.</translation>
    </message>
    <message>
        <source>V němčině odděluje tečka před třemi číslicemi tisíce. Pro desetinná místa použij čárku, například 1,5.</source>
        <translation>Im Deutschen trennt ein Punkt vor drei Ziffern die Tausender. Verwende für Dezimalstellen ein Komma, wie in 1,5.</translation>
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
    <message>
        <source>Jádro VORN požadavek nedokončilo. Zkontroluj spojení a zkus to znovu.</source>
        <translation>Der VORN-Kern hat die Anfrage nicht abgeschlossen. Prüfe die Verbindung und versuche es erneut.</translation>
    </message>
    <message>
        <source>Místní jádro VORN není dostupné.</source>
        <translation>Der lokale VORN-Kern ist nicht verfügbar.</translation>
    </message>
    <message>
        <source>Místní spojení se nepodařilo otevřít.</source>
        <translation>Die lokale Verbindung konnte nicht geöffnet werden.</translation>
    </message>
    <message>
        <source>Soukromou relaci nelze vytvořit.</source>
        <translation>Eine private Sitzung kann nicht angelegt werden.</translation>
    </message>
    <message>
        <source>Místní jádro VORN se nepodařilo spustit.</source>
        <translation>Der lokale VORN-Kern konnte nicht gestartet werden.</translation>
    </message>
    <message>
        <source>Pro novou peněženku zadej heslo alespoň o osmi znacích.</source>
        <translation>Gib für ein neues Wallet ein Passwort mit mindestens acht Zeichen ein.</translation>
    </message>
    <message>
        <source>V tomto zařízení už je uložená nativní peněženka.</source>
        <translation>Auf diesem Gerät ist bereits ein natives Wallet gespeichert.</translation>
    </message>
    <message>
        <source>Otevírám místní peněženku…</source>
        <translation>Lokales Wallet wird geöffnet…</translation>
    </message>
    <message>
        <source>Peněženku se nepodařilo odemknout. Zkontroluj heslo.</source>
        <translation>Das Wallet konnte nicht entsperrt werden. Prüfe das Passwort.</translation>
    </message>
    <message>
        <source>Peněženku má otevřenou jiný program. Ukonči ho a zkus to znovu.</source>
        <translation>Ein anderes Programm hat das Wallet geöffnet. Beende es und versuche es erneut.</translation>
    </message>
    <message>
        <source>Peněženku se nepodařilo vytvořit. Při obnově ověř všechna slova i jejich pořadí.</source>
        <translation>Das Wallet konnte nicht erstellt werden. Prüfe bei der Wiederherstellung alle Wörter und ihre Reihenfolge.</translation>
    </message>
    <message>
        <source>Jádro nevrátilo příjmovou adresu.</source>
        <translation>Der Kern hat keine Empfangsadresse geliefert.</translation>
    </message>
    <message>
        <source>Záznam rozpracované platby nelze načíst.</source>
        <translation>Der Eintrag der begonnenen Zahlung kann nicht geladen werden.</translation>
    </message>
    <message>
        <source>Záznam rozpracované platby nelze ověřit.</source>
        <translation>Der Eintrag der begonnenen Zahlung kann nicht geprüft werden.</translation>
    </message>
    <message>
        <source>Peněženka je odemčená.</source>
        <translation>Das Wallet ist entsperrt.</translation>
    </message>
    <message>
        <source>Místní jádro peněženky se ukončilo. Peněženku můžeš znovu odemknout.</source>
        <translation>Der lokale Wallet-Kern wurde beendet. Du kannst das Wallet erneut entsperren.</translation>
    </message>
    <message>
        <source>Kniha je zavřená. Peněženka je zamčená.</source>
        <translation>Das Buch ist geschlossen. Das Wallet ist gesperrt.</translation>
    </message>
    <message>
        <source>Peněženku nelze otevřít: ve složce peněženky není dost volného místa. Uvolni místo na disku a zkus to znovu.</source>
        <translation>Das Wallet kann nicht geöffnet werden: Im Wallet-Ordner ist nicht genug Speicherplatz frei. Gib Speicherplatz frei und versuche es erneut.</translation>
    </message>
    <message>
        <source>Peněženku nelze otevřít: do složky peněženky nelze zapisovat (chybí oprávnění). Povol zápis a zkus to znovu.</source>
        <translation>Das Wallet kann nicht geöffnet werden: In den Wallet-Ordner kann nicht geschrieben werden (keine Berechtigung). Erlaube das Schreiben und versuche es erneut.</translation>
    </message>
    <message>
        <source>Novou peněženku se nepodařilo uložit: ve složce peněženky není dost volného místa. Uvolni místo na disku a zkus to znovu.</source>
        <translation>Das neue Wallet konnte nicht gespeichert werden: Im Wallet-Ordner ist nicht genug Speicherplatz frei. Gib Speicherplatz frei und versuche es erneut.</translation>
    </message>
    <message>
        <source>Novou peněženku se nepodařilo uložit: do složky peněženky nelze zapisovat (chybí oprávnění). Povol zápis a zkus to znovu.</source>
        <translation>Das neue Wallet konnte nicht gespeichert werden: In den Wallet-Ordner kann nicht geschrieben werden (keine Berechtigung). Erlaube das Schreiben und versuche es erneut.</translation>
    </message>
    <message>
        <source>Peněženka je zamčená bez posledního uložení. Co se od posledního uložení změnilo, se neuložilo (adresář, záznamy příjemců); bloky, příjmy a platby z té doby peněženka při příštím odemčení znovu načte z blockchainu.</source>
        <translation>Das Wallet ist ohne seine letzte Speicherung gesperrt. Was sich seit der letzten Speicherung geändert hat, wurde nicht behalten (Adressbuch, Empfängereinträge); Blöcke, Eingänge und Zahlungen dieser Zeit liest das Wallet beim nächsten Entsperren erneut aus der Blockchain.</translation>
    </message>
    <message>
        <source>Změna v adresáři čeká na uložení. Použij Zopakovat uložení adresáře.</source>
        <translation>Eine Änderung des Adressbuchs wartet auf das Speichern. Verwende Speichern des Adressbuchs wiederholen.</translation>
    </message>
    <message>
        <source>Adresář se nepodařilo ověřit. Zkus ho znovu načíst.</source>
        <translation>Das Adressbuch konnte nicht geprüft werden. Versuche, es erneut zu laden.</translation>
    </message>
    <message>
        <source>Adresář se nepodařilo načíst. Uložené kontakty zůstávají v peněžence.</source>
        <translation>Das Adressbuch konnte nicht geladen werden. Gespeicherte Kontakte bleiben im Wallet.</translation>
    </message>
    <message>
        <source>Nejprve zopakuj uložení předchozí změny adresáře.</source>
        <translation>Wiederhole zuerst das Speichern der vorigen Adressbuchänderung.</translation>
    </message>
    <message>
        <source>Zadej jméno do 80 znaků a celou adresu VORN.</source>
        <translation>Gib einen Namen mit bis zu 80 Zeichen und eine vollständige VORN-Adresse ein.</translation>
    </message>
    <message>
        <source>Tato adresa už je v adresáři. Uprav existující kontakt.</source>
        <translation>Diese Adresse ist bereits im Adressbuch. Bearbeite den vorhandenen Kontakt.</translation>
    </message>
    <message>
        <source>Kontakt se změnil. Znovu načti adresář.</source>
        <translation>Der Kontakt hat sich geändert. Lade das Adressbuch neu.</translation>
    </message>
    <message>
        <source>Ověřuji adresu příjemce…</source>
        <translation>Empfängeradresse wird geprüft…</translation>
    </message>
    <message>
        <source>Kontakt se nepodařilo uložit. Zkontroluj adresu a zkus to znovu.</source>
        <translation>Der Kontakt konnte nicht gespeichert werden. Prüfe die Adresse und versuche es erneut.</translation>
    </message>
    <message>
        <source>Kontakt je uložený.</source>
        <translation>Der Kontakt ist gespeichert.</translation>
    </message>
    <message>
        <source>Kontakt je odstraněný.</source>
        <translation>Der Kontakt ist entfernt.</translation>
    </message>
    <message>
        <source>Kontakt se nepodařilo odstranit.</source>
        <translation>Der Kontakt konnte nicht entfernt werden.</translation>
    </message>
    <message>
        <source>Ukládám změnu adresáře…</source>
        <translation>Adressbuchänderung wird gespeichert…</translation>
    </message>
    <message>
        <source>Změna ještě není potvrzená na disku. Nezavírej peněženku a použij Zopakovat uložení adresáře.</source>
        <translation>Die Änderung ist auf dem Datenträger noch nicht bestätigt. Schließe das Wallet nicht und verwende Speichern des Adressbuchs wiederholen.</translation>
    </message>
    <message>
        <source>Nejprve vyřeš rozpracovanou platbu.</source>
        <translation>Kläre zuerst die begonnene Zahlung.</translation>
    </message>
    <message>
        <source>Opravuji historii peněženky…</source>
        <translation>Wallet-Verlauf wird repariert…</translation>
    </message>
    <message>
        <source>Historie byla znovu načtena. Ověřuji zůstatek.</source>
        <translation>Der Verlauf wurde neu geladen. Guthaben wird geprüft.</translation>
    </message>
    <message>
        <source>Opravenou historii nelze uložit.</source>
        <translation>Der reparierte Verlauf kann nicht gespeichert werden.</translation>
    </message>
    <message>
        <source>Oprava historie selhala.</source>
        <translation>Die Reparatur des Verlaufs ist fehlgeschlagen.</translation>
    </message>
    <message>
        <source>Před opravou se nepodařilo uložit peněženku.</source>
        <translation>Das Wallet konnte vor der Reparatur nicht gespeichert werden.</translation>
    </message>
    <message>
        <source>Původní výstup Genesis nelze ověřit.</source>
        <translation>Die ursprüngliche Genesis-Ausgabe kann nicht geprüft werden.</translation>
    </message>
    <message>
        <source>Původní výstup Genesis nebyl nalezen. Záznam zůstává zachován.</source>
        <translation>Die ursprüngliche Genesis-Ausgabe wurde nicht gefunden. Der Eintrag bleibt erhalten.</translation>
    </message>
    <message>
        <source>Stav Genesis v blockchainu nelze ověřit.</source>
        <translation>Der Genesis-Zustand in der Blockchain kann nicht geprüft werden.</translation>
    </message>
    <message>
        <source>Načítám potvrzenou Genesis transakci…</source>
        <translation>Bestätigte Genesis-Transaktion wird geladen…</translation>
    </message>
    <message>
        <source>Potvrzenou Genesis transakci nelze bezpečně ověřit.</source>
        <translation>Die bestätigte Genesis-Transaktion kann nicht sicher geprüft werden.</translation>
    </message>
    <message>
        <source>Jádro zatím neověřilo vlastnictví převedených Genesis mincí.</source>
        <translation>Der Kern hat den Besitz der umgewandelten Genesis-Münzen noch nicht geprüft.</translation>
    </message>
    <message>
        <source>Genesis transakce byla ověřena a načtena. Ověřuji zůstatek.</source>
        <translation>Die Genesis-Transaktion wurde geprüft und geladen. Guthaben wird geprüft.</translation>
    </message>
    <message>
        <source>Před opravou se nepodařilo zálohovat historii peněženky.</source>
        <translation>Der Wallet-Verlauf konnte vor der Reparatur nicht gesichert werden.</translation>
    </message>
    <message>
        <source>Opravenou historii nelze ověřit.</source>
        <translation>Der reparierte Verlauf kann nicht geprüft werden.</translation>
    </message>
    <message>
        <source>Přímé načtení Genesis selhalo.</source>
        <translation>Das direkte Laden von Genesis ist fehlgeschlagen.</translation>
    </message>
    <message>
        <source>Nejprve dokonči synchronizaci peněženky.</source>
        <translation>Schließe zuerst die Synchronisation des Wallets ab.</translation>
    </message>
    <message>
        <source>Ověřuji původní výstup Genesis…</source>
        <translation>Ursprüngliche Genesis-Ausgabe wird geprüft…</translation>
    </message>
    <message>
        <source>Výstup Genesis není možné bezpečně převést.</source>
        <translation>Die Genesis-Ausgabe kann nicht sicher umgewandelt werden.</translation>
    </message>
    <message>
        <source>Žádný původní dostupný výstup Genesis. Další převod není potřeba.</source>
        <translation>Keine ursprüngliche Genesis-Ausgabe verfügbar. Eine weitere Umwandlung ist nicht nötig.</translation>
    </message>
    <message>
        <source>Genesis už je potvrzeně utracený. Použij Opravit historii peněženky.</source>
        <translation>Genesis ist bestätigt ausgegeben. Verwende Wallet-Verlauf reparieren.</translation>
    </message>
    <message>
        <source>Historie Genesis vyžaduje opravu.</source>
        <translation>Der Genesis-Verlauf muss repariert werden.</translation>
    </message>
    <message>
        <source>Stav původního výstupu Genesis nelze ověřit. Nic nebylo připraveno.</source>
        <translation>Der Zustand der ursprünglichen Genesis-Ausgabe kann nicht geprüft werden. Es wurde nichts vorbereitet.</translation>
    </message>
    <message>
        <source>Genesis: jádro nevrátilo přesně jednu bezpečnou transakci.</source>
        <translation>Genesis: Der Kern hat nicht genau eine sichere Transaktion geliefert.</translation>
    </message>
    <message>
        <source>Genesis: nesouhlasí vstup, částka nebo síťový poplatek.</source>
        <translation>Genesis: Eingang, Betrag oder Netzwerkgebühr stimmen nicht.</translation>
    </message>
    <message>
        <source>Převod Genesis na vlastní adresu. Ověř částku a poplatek; nic zatím nebylo odesláno.</source>
        <translation>Genesis-Umwandlung an die eigene Adresse. Prüfe Betrag und Gebühr; noch wurde nichts gesendet.</translation>
    </message>
    <message>
        <source>Převod Genesis nelze připravit.</source>
        <translation>Die Genesis-Umwandlung kann nicht vorbereitet werden.</translation>
    </message>
    <message>
        <source>Záznam Genesis nelze ověřit.</source>
        <translation>Der Genesis-Eintrag kann nicht geprüft werden.</translation>
    </message>
    <message>
        <source>Ověřuji převod Genesis v blockchainu…</source>
        <translation>Genesis-Umwandlung in der Blockchain wird geprüft…</translation>
    </message>
    <message>
        <source>Stav převodu Genesis nelze ověřit.</source>
        <translation>Der Zustand der Genesis-Umwandlung kann nicht geprüft werden.</translation>
    </message>
    <message>
        <source>Převod Genesis zatím čeká na potvrzení.</source>
        <translation>Die Genesis-Umwandlung wartet noch auf Bestätigung.</translation>
    </message>
    <message>
        <source>Původní výstup není potvrzeně utracený. Záznam zůstává zachován.</source>
        <translation>Die ursprüngliche Ausgabe ist nicht bestätigt ausgegeben. Der Eintrag bleibt erhalten.</translation>
    </message>
    <message>
        <source>Záznam převodu Genesis nelze bezpečně archivovat.</source>
        <translation>Der Eintrag der Genesis-Umwandlung kann nicht sicher archiviert werden.</translation>
    </message>
    <message>
        <source>Těžební odměna</source>
        <translation>Mining-Belohnung</translation>
    </message>
    <message>
        <source>Příjem</source>
        <translation>Empfangen</translation>
    </message>
    <message>
        <source>Odesláno</source>
        <translation>Gesendet</translation>
    </message>
    <message>
        <source>Platba selhala</source>
        <translation>Zahlung fehlgeschlagen</translation>
    </message>
    <message>
        <source>Čeká na potvrzení</source>
        <translation>Wartet auf Bestätigung</translation>
    </message>
    <message>
        <source>Záložní záznam příjemce nelze uložit. Historie používá údaje nativního jádra.</source>
        <translation>Der Sicherungseintrag des Empfängers kann nicht gespeichert werden. Der Verlauf nutzt die Daten des nativen Kerns.</translation>
    </message>
    <message>
        <source>Zůstatek se nepodařilo ověřit.</source>
        <translation>Das Guthaben konnte nicht geprüft werden.</translation>
    </message>
    <message>
        <source>Peněženku se nepodařilo uložit: ve složce peněženky není dost volného místa. Jakmile místo uvolníš, uložení se zopakuje samo.</source>
        <translation>Das Wallet konnte nicht gespeichert werden: Im Wallet-Ordner ist nicht genug Speicherplatz frei. Sobald du Speicherplatz freigibst, wird das Speichern von selbst wiederholt.</translation>
    </message>
    <message>
        <source>Peněženku se nepodařilo uložit: do složky peněženky nelze zapisovat (chybí oprávnění). Jakmile zápis povolíš, uložení se zopakuje samo.</source>
        <translation>Das Wallet konnte nicht gespeichert werden: In den Wallet-Ordner kann nicht geschrieben werden (keine Berechtigung). Sobald du das Schreiben erlaubst, wird das Speichern von selbst wiederholt.</translation>
    </message>
    <message>
        <source>Peněženku se nepodařilo uložit. Uložení se zopakuje samo.</source>
        <translation>Das Wallet konnte nicht gespeichert werden. Das Speichern wird von selbst wiederholt.</translation>
    </message>
    <message>
        <source>Genesis už je utracený. Oprav historii peněženky.</source>
        <translation>Genesis ist bereits ausgegeben. Repariere den Wallet-Verlauf.</translation>
    </message>
    <message>
        <source>Výzva neodpovídá této adrese a síti VORN.</source>
        <translation>Die Anfrage passt nicht zu dieser Adresse und dem VORN-Netzwerk.</translation>
    </message>
    <message>
        <source>Podpis je připraven pro přihlášení těžaře.</source>
        <translation>Die Signatur ist für die Anmeldung des Miners bereit.</translation>
    </message>
    <message>
        <source>Záznam farnosti se nepodařilo otevřít.</source>
        <translation>Der Pfarreieintrag konnte nicht geöffnet werden.</translation>
    </message>
    <message>
        <source>normální</source>
        <translation>normal</translation>
    </message>
    <message>
        <source>varování</source>
        <translation>Warnung</translation>
    </message>
    <message>
        <source>pozastavená</source>
        <translation>ausgesetzt</translation>
    </message>
    <message>
        <source>Záznam farnosti neodpovídá této peněžence nebo neobsahuje platný stav.</source>
        <translation>Der Pfarreieintrag passt nicht zu diesem Wallet oder enthält keinen gültigen Zustand.</translation>
    </message>
    <message>
        <source>Záznam farnosti načten.</source>
        <translation>Pfarreieintrag geladen.</translation>
    </message>
    <message>
        <source>Zadej nativní adresu příjemce a kladnou částku s nejvýše osmi desetinnými místy.</source>
        <translation>Gib die native Adresse des Empfängers und einen positiven Betrag mit höchstens acht Nachkommastellen ein.</translation>
    </message>
    <message>
        <source>Zadej adresu příjemce a kladnou částku.</source>
        <translation>Gib die Adresse des Empfängers und einen positiven Betrag ein.</translation>
    </message>
    <message>
        <source>Nahrávku nelze přiložit. Nahraj ji znovu nebo ji odeber.</source>
        <translation>Die Aufnahme kann nicht angehängt werden. Nimm sie neu auf oder entferne sie.</translation>
    </message>
    <message>
        <source>Variabilní symbol musí obsahovat 1 až 10 číslic.</source>
        <translation>Das variable Symbol muss 1 bis 10 Ziffern haben.</translation>
    </message>
    <message>
        <source>Připravuji platbu a počítám síťový poplatek…</source>
        <translation>Zahlung wird vorbereitet und Netzwerkgebühr berechnet…</translation>
    </message>
    <message>
        <source>Neplatná adresa VORN.</source>
        <translation>Ungültige VORN-Adresse.</translation>
    </message>
    <message>
        <source>Oltář potřebuje hlavní příjmovou adresu VORN.</source>
        <translation>Der Altar braucht eine VORN-Hauptempfangsadresse.</translation>
    </message>
    <message>
        <source>Pro zprávu nebo zvuk použij hlavní příjmovou adresu VORN.</source>
        <translation>Verwende für Nachricht oder Audio die VORN-Hauptempfangsadresse.</translation>
    </message>
    <message>
        <source>Variabilní symbol nesouhlasí s adresou příjemce.</source>
        <translation>Das variable Symbol passt nicht zur Adresse des Empfängers.</translation>
    </message>
    <message>
        <source>Pro platbu s variabilním symbolem použij hlavní adresu příjemce.</source>
        <translation>Verwende für eine Zahlung mit variablem Symbol die Hauptadresse des Empfängers.</translation>
    </message>
    <message>
        <source>Adresu s variabilním symbolem se nepodařilo vytvořit.</source>
        <translation>Die Adresse mit variablem Symbol konnte nicht erstellt werden.</translation>
    </message>
    <message>
        <source>Údaje připravené platby se neshodují.</source>
        <translation>Die Angaben der vorbereiteten Zahlung stimmen nicht überein.</translation>
    </message>
    <message>
        <source>Částky jednotlivých plateb vrácené jádrem se neshodují.</source>
        <translation>Die vom Kern gelieferten Beträge der einzelnen Zahlungen stimmen nicht überein.</translation>
    </message>
    <message>
        <source>Zkontroluj všechny příjemce, částky a poplatek jedné transakce.</source>
        <translation>Prüfe alle Empfänger, Beträge und die Gebühr der einen Transaktion.</translation>
    </message>
    <message>
        <source>Před odesláním ověř příjemce, částku a poplatek.</source>
        <translation>Prüfe vor dem Senden Empfänger, Betrag und Gebühr.</translation>
    </message>
    <message>
        <source>Genesis potřebuje nejprve převod na vlastní adresu. Použij Připravit převod Genesis.</source>
        <translation>Genesis braucht zuerst eine Umwandlung an die eigene Adresse. Verwende Genesis-Umwandlung vorbereiten.</translation>
    </message>
    <message>
        <source>Hromadnou platbu nelze sestavit jako jednu transakci. Zkontroluj dostupný zůstatek nebo zkrať seznam.</source>
        <translation>Die Sammelzahlung lässt sich nicht als eine Transaktion bilden. Prüfe das verfügbare Guthaben oder kürze die Liste.</translation>
    </message>
    <message>
        <source>Platbu se nepodařilo připravit. Ověř adresu, spojení a dostupný zůstatek včetně poplatku.</source>
        <translation>Die Zahlung konnte nicht vorbereitet werden. Prüfe Adresse, Verbindung und verfügbares Guthaben einschließlich Gebühr.</translation>
    </message>
    <message>
        <source>Platbu nelze sestavit: tato částka by se skládala z tolika drobných příjmů, že by se v jejich kruzích opakovalo příliš mnoho stejných členů. Pošli teď menší částku a zbytek v další platbě.</source>
        <translation>Die Zahlung kann nicht erstellt werden: Dieser Betrag würde aus so vielen kleinen Eingängen bestehen, dass sich in ihren Ringen zu viele gleiche Mitglieder wiederholen würden. Sende jetzt einen kleineren Betrag und den Rest in einer späteren Zahlung.</translation>
    </message>
    <message>
        <source>Hromadnou platbu nelze sestavit: její součet by se skládal z tolika drobných příjmů, že by se v jejich kruzích opakovalo příliš mnoho stejných členů. Pošli teď méně příjemců nebo menší částky a zbytek v další platbě.</source>
        <translation>Die Sammelzahlung kann nicht erstellt werden: Ihre Summe würde aus so vielen kleinen Eingängen bestehen, dass sich in ihren Ringen zu viele gleiche Mitglieder wiederholen würden. Sende jetzt an weniger Empfänger oder kleinere Beträge und den Rest in einer späteren Zahlung.</translation>
    </message>
    <message>
        <source>Částka i se síťovým poplatkem je vyšší než zůstatek k odeslání · %1 VORN.</source>
        <translation>Der Betrag samt Netzwerkgebühr übersteigt das zum Senden verfügbare Guthaben · %1 VORN.</translation>
    </message>
    <message>
        <source>Připravuji části velké platby a počítám celkový poplatek…</source>
        <translation>Teile einer großen Zahlung werden vorbereitet und die Gesamtgebühr berechnet…</translation>
    </message>
    <message>
        <source>Velkou platbu se nepodařilo připravit.</source>
        <translation>Die große Zahlung konnte nicht vorbereitet werden.</translation>
    </message>
    <message>
        <source>Platba je pro místní záznam příliš velká. Zkus menší částku.</source>
        <translation>Die Zahlung ist für den lokalen Eintrag zu groß. Versuche einen kleineren Betrag.</translation>
    </message>
    <message>
        <source>Seznam hromadné platby je příliš dlouhý.</source>
        <translation>Die Liste der Sammelzahlung ist zu lang.</translation>
    </message>
    <message>
        <source>Řádek %1: zadej adresu VORN bez VS a kladnou částku s nejvýše osmi desetinnými místy.</source>
        <translation>Zeile %1: Gib eine VORN-Adresse ohne variables Symbol und einen positiven Betrag mit höchstens acht Nachkommastellen ein.</translation>
    </message>
    <message>
        <source>Řádek %1: příjemce už je v seznamu.</source>
        <translation>Zeile %1: Der Empfänger steht bereits in der Liste.</translation>
    </message>
    <message>
        <source>Celková částka je příliš vysoká.</source>
        <translation>Der Gesamtbetrag ist zu hoch.</translation>
    </message>
    <message>
        <source>Hromadná platba potřebuje 2 až 100 příjemců.</source>
        <translation>Eine Sammelzahlung braucht 2 bis 100 Empfänger.</translation>
    </message>
    <message>
        <source>Ověřuji příjemce a počítám síťový poplatek…</source>
        <translation>Empfänger werden geprüft und Netzwerkgebühr berechnet…</translation>
    </message>
    <message>
        <source>Příjemce %1 nemá platnou adresu VORN bez VS.</source>
        <translation>Empfänger %1 hat keine gültige VORN-Adresse ohne variables Symbol.</translation>
    </message>
    <message>
        <source>Adresy příjemců se nepodařilo ověřit.</source>
        <translation>Die Adressen der Empfänger konnten nicht geprüft werden.</translation>
    </message>
    <message>
        <source>Platbu se nepodařilo bezpečně uložit.</source>
        <translation>Die Zahlung konnte nicht sicher gespeichert werden.</translation>
    </message>
    <message>
        <source>Platba byla předána. Uložení zprávy nebo zvuku se dokončí automaticky; původní záznam zůstává zachovaný.</source>
        <translation>Die Zahlung wurde weitergegeben. Das Speichern von Nachricht oder Audio wird automatisch abgeschlossen; der ursprüngliche Eintrag bleibt erhalten.</translation>
    </message>
    <message>
        <source>Platba byla předána. Záznam o předání se nepodařilo uzavřít.</source>
        <translation>Die Zahlung wurde weitergegeben. Der Weitergabeeintrag konnte nicht abgeschlossen werden.</translation>
    </message>
    <message>
        <source>Transakce předána uzlu. Čeká na potvrzení v bloku.</source>
        <translation>Transaktion an den Knoten übergeben. Wartet auf Bestätigung in einem Block.</translation>
    </message>
    <message>
        <source>Heslo nesouhlasí.</source>
        <translation>Das Passwort stimmt nicht.</translation>
    </message>
    <message>
        <source>Podpis se nepodařilo vytvořit a ověřit. Zkus to znovu.</source>
        <translation>Die Signatur konnte nicht erstellt und geprüft werden. Versuche es erneut.</translation>
    </message>
    <message>
        <source>Předávám podepsanou platbu uzlu…</source>
        <translation>Signierte Zahlung wird an den Knoten übergeben…</translation>
    </message>
    <message>
        <source>Uzel platbu zatím neeviduje. Stejnou podepsanou transakci peněženka znovu předá automaticky.</source>
        <translation>Der Knoten führt die Zahlung noch nicht. Das Wallet übergibt dieselbe signierte Transaktion automatisch erneut.</translation>
    </message>
    <message>
        <source>Stav platby zatím nelze ověřit. Záznam zůstává uložený a kontrola pokračuje automaticky.</source>
        <translation>Der Zahlungsstatus kann noch nicht geprüft werden. Der Eintrag bleibt gespeichert und die Prüfung läuft automatisch weiter.</translation>
    </message>
    <message>
        <source>Síť transakci eviduje. Peněženka ověřuje místní záznam a použití mincí; kontrola pokračuje automaticky.</source>
        <translation>Das Netzwerk führt die Transaktion. Das Wallet prüft den lokalen Eintrag und die Verwendung der Münzen; die Prüfung läuft automatisch weiter.</translation>
    </message>
    <message>
        <source>Ověřuji stav původní transakce v síti…</source>
        <translation>Zustand der ursprünglichen Transaktion im Netzwerk wird geprüft…</translation>
    </message>
    <message>
        <source>Uzel platbu přijal. Uložení peněženky ještě není potvrzené; ověření se zopakuje automaticky.</source>
        <translation>Der Knoten hat die Zahlung angenommen. Das Speichern des Wallets ist noch nicht bestätigt; die Prüfung wird automatisch wiederholt.</translation>
    </message>
    <message>
        <source>Uzel platbu přijal, ale peněženku se nepodařilo uložit: ve složce peněženky není dost volného místa. Uvolni místo a použij Zopakovat uložení peněženky.</source>
        <translation>Der Knoten hat die Zahlung angenommen, aber das Wallet konnte nicht gespeichert werden: Im Wallet-Ordner ist nicht genug Speicherplatz frei. Gib Speicherplatz frei und verwende Speichern des Wallets wiederholen.</translation>
    </message>
    <message>
        <source>Uzel platbu přijal, ale peněženku se nepodařilo uložit: do složky peněženky nelze zapisovat (chybí oprávnění). Povol zápis a použij Zopakovat uložení peněženky.</source>
        <translation>Der Knoten hat die Zahlung angenommen, aber das Wallet konnte nicht gespeichert werden: In den Wallet-Ordner kann nicht geschrieben werden (keine Berechtigung). Erlaube das Schreiben und verwende Speichern des Wallets wiederholen.</translation>
    </message>
    <message>
        <source>Ukládám peněženku…</source>
        <translation>Speichere das Wallet…</translation>
    </message>
    <message>
        <source>Uzel zatím nepotvrdil aktivaci stakingu.</source>
        <translation>Der Knoten hat die Staking-Aktivierung noch nicht bestätigt.</translation>
    </message>
    <message>
        <source>Staking se nepodařilo načíst. Ověř synchronizaci a zkus to znovu.</source>
        <translation>Staking konnte nicht geladen werden. Prüfe die Synchronisation und versuche es erneut.</translation>
    </message>
    <message>
        <source>Zadej kladnou částku VORN a vyber dobu vkladu.</source>
        <translation>Gib einen positiven VORN-Betrag ein und wähle eine Einlagedauer.</translation>
    </message>
    <message>
        <source>Připravuji stakingovou transakci a počítám poplatek…</source>
        <translation>Staking-Transaktion wird vorbereitet und Gebühr berechnet…</translation>
    </message>
    <message>
        <source>Jádro nevrátilo úplné údaje transakce.</source>
        <translation>Der Kern hat keine vollständigen Transaktionsdaten geliefert.</translation>
    </message>
    <message>
        <source>Před odesláním ověř údaje stakingové transakce.</source>
        <translation>Prüfe vor dem Senden die Angaben der Staking-Transaktion.</translation>
    </message>
    <message>
        <source>Stakingovou transakci se nepodařilo připravit. Ověř synchronizaci a dostupný zůstatek.</source>
        <translation>Die Staking-Transaktion konnte nicht vorbereitet werden. Prüfe die Synchronisation und das verfügbare Guthaben.</translation>
    </message>
    <message>
        <source>Stakingovou transakci nelze sestavit: vklad by se skládal z tolika drobných příjmů, že by se v jejich kruzích opakovalo příliš mnoho stejných členů. Vlož teď menší částku a zbytek v dalším vkladu.</source>
        <translation>Die Staking-Transaktion kann nicht erstellt werden: Die Einlage würde aus so vielen kleinen Eingängen bestehen, dass sich in ihren Ringen zu viele gleiche Mitglieder wiederholen würden. Lege jetzt einen kleineren Betrag ein und den Rest in einer späteren Einlage.</translation>
    </message>
    <message>
        <source>Synchronizuji peněženku…</source>
        <translation>Wallet wird synchronisiert…</translation>
    </message>
    <message>
        <source>Ověřuji spojení a stav peněženky…</source>
        <translation>Verbindung und Zustand des Wallets werden geprüft…</translation>
    </message>
    <message>
        <source>Výška hlavní sítě není dostupná.</source>
        <translation>Die Höhe des Hauptnetzes ist nicht verfügbar.</translation>
    </message>
    <message>
        <source>Synchronizace pokračuje…</source>
        <translation>Synchronisation läuft weiter…</translation>
    </message>
    <message>
        <source>Výška peněženky není dostupná.</source>
        <translation>Die Höhe des Wallets ist nicht verfügbar.</translation>
    </message>
    <message>
        <source>Ověřuji zůstatek peněženky…</source>
        <translation>Wallet-Guthaben wird geprüft…</translation>
    </message>
    <message>
        <source>Jádro nevrátilo výsledek synchronizace.</source>
        <translation>Der Kern hat kein Synchronisationsergebnis geliefert.</translation>
    </message>
    <message>
        <source>Synchronizace jádra selhala.</source>
        <translation>Die Synchronisation des Kerns ist fehlgeschlagen.</translation>
    </message>
    <message>
        <source>Heslo nesouhlasí. Boží slova zůstávají skrytá.</source>
        <translation>Das Passwort stimmt nicht. Die Gottesworte bleiben verborgen.</translation>
    </message>
    <message>
        <source>Tato peněženka nemá obnovovací frázi.</source>
        <translation>Dieses Wallet hat keine Wiederherstellungsphrase.</translation>
    </message>
    <message>
        <source>Obnovovací frázi se nepodařilo načíst.</source>
        <translation>Die Wiederherstellungsphrase konnte nicht geladen werden.</translation>
    </message>
    <message>
        <source>Adresa s variabilním symbolem je připravená.</source>
        <translation>Die Adresse mit variablem Symbol ist bereit.</translation>
    </message>
    <message>
        <source>Příjem zpráv a zvuku se zatím nepodařilo zapnout. Peněženka to zkusí znovu automaticky.</source>
        <translation>Der Empfang von Nachrichten und Audio ließ sich noch nicht einschalten. Das Wallet versucht es automatisch erneut.</translation>
    </message>
    <message>
        <source>Příjem zpráv a zvuku je zapnutý pro tuto adresu.</source>
        <translation>Der Empfang von Nachrichten und Audio ist für diese Adresse eingeschaltet.</translation>
    </message>
    <message>
        <source>K platbě není dostupná ověřená příloha. Doručení může ještě probíhat.</source>
        <translation>Für die Zahlung ist kein geprüfter Anhang verfügbar. Die Zustellung läuft eventuell noch.</translation>
    </message>
    <message>
        <source>Přehrávám ověřený zvuk k platbě.</source>
        <translation>Geprüftes Audio zur Zahlung wird abgespielt.</translation>
    </message>
    <message>
        <source>Zvuk k platbě nemá podobu hlasové poznámky, proto se sám nepřehrál. Pustit si ho můžeš ručně.</source>
        <translation>Der Ton zur Zahlung hat nicht die Form einer Sprachnotiz und wurde deshalb nicht von selbst abgespielt. Du kannst ihn von Hand abspielen.</translation>
    </message>
    <message>
        <source>Zpráva k platbě byla ověřena a dešifrována.</source>
        <translation>Die Nachricht zur Zahlung wurde geprüft und entschlüsselt.</translation>
    </message>
    <message>
        <source>Příjemce zatím nemá ověřený příjem příloh nebo služba neodpovídá. Otevření nové peněženky příjem zapne automaticky. Platbu lze připravit znovu po obnovení služby nebo bez přílohy.</source>
        <translation>Der Empfänger hat noch keinen geprüften Empfang von Anhängen oder der Dienst antwortet nicht. Beim Öffnen des neuen Wallets wird der Empfang automatisch eingeschaltet. Die Zahlung lässt sich nach Wiederherstellung des Dienstes oder ohne Anhang erneut vorbereiten.</translation>
    </message>
    <message>
        <source>Pro zprávu nebo zvuk k platbě zvol jinou peněženku než tuto.</source>
        <translation>Wähle für Nachricht oder Audio zur Zahlung ein anderes Wallet als dieses.</translation>
    </message>
    <message>
        <source>Zpráva nebo nahrávka není platná. Zpráva může mít nejvýše 4096 bajtů v UTF-8.</source>
        <translation>Die Nachricht oder Aufnahme ist ungültig. Eine Nachricht darf höchstens 4096 Byte in UTF-8 haben.</translation>
    </message>
    <message>
        <source>Služba zatím nepodporuje zprávy k platbám. Platba nebyla připravena; zkus to po aktualizaci služby.</source>
        <translation>Der Dienst unterstützt noch keine Nachrichten zu Zahlungen. Die Zahlung wurde nicht vorbereitet; versuche es nach einer Aktualisierung des Dienstes.</translation>
    </message>
    <message>
        <source>Platba byla odeslána. Příloha je bezpečně uložená a její doručení se zopakuje automaticky.</source>
        <translation>Die Zahlung wurde gesendet. Der Anhang ist sicher gespeichert und seine Zustellung wird automatisch wiederholt.</translation>
    </message>
    <message>
        <source>Doručuji šifrovanou přílohu k platbě…</source>
        <translation>Verschlüsselter Anhang zur Zahlung wird zugestellt…</translation>
    </message>
    <message>
        <source>Platba byla odeslána a její příloha doručena do schránky příjemce.</source>
        <translation>Die Zahlung wurde gesendet und ihr Anhang in das Postfach des Empfängers zugestellt.</translation>
    </message>
    <message>
        <source>Žádné zprávy ani zvukové přílohy nečekají na doručení.</source>
        <translation>Keine Nachrichten oder Audioanhänge warten auf Zustellung.</translation>
    </message>
    <message>
        <source>Rozpracovanou přílohu nelze načíst.</source>
        <translation>Der begonnene Anhang kann nicht geladen werden.</translation>
    </message>
    <message>
        <source>Rozpracovanou přílohu nelze ověřit.</source>
        <translation>Der begonnene Anhang kann nicht geprüft werden.</translation>
    </message>
    <message>
        <source>Seznam peněženek se nepodařilo ověřit.</source>
        <translation>Die Wallet-Liste konnte nicht geprüft werden.</translation>
    </message>
    <message>
        <source>Nejdřív dokonči nebo zruš rozpracovanou platbu.</source>
        <translation>Schließe zuerst die begonnene Zahlung ab oder brich sie ab.</translation>
    </message>
    <message>
        <source>Poslední změnu peněženky se nepodařilo uložit. Nejdřív ji ulož, nebo zavři knihu a změnu zahoď.</source>
        <translation>Die letzte Änderung des Wallets konnte nicht gespeichert werden. Speichere sie zuerst oder schließe das Buch und verwirf die Änderung.</translation>
    </message>
    <message>
        <source>Vybraná peněženka je připravená k odemčení.</source>
        <translation>Das ausgewählte Wallet ist bereit zum Entsperren.</translation>
    </message>
    <message>
        <source>Výběr peněženky se nepodařilo uložit.</source>
        <translation>Die Wallet-Auswahl konnte nicht gespeichert werden.</translation>
    </message>
    <message>
        <source>Zkontroluj heslo peněženky.</source>
        <translation>Prüfe das Wallet-Passwort.</translation>
    </message>
    <message>
        <source>Zadej všech 25 slov nativní zálohy ve správném pořadí.</source>
        <translation>Gib alle 25 Wörter der nativen Sicherung in der richtigen Reihenfolge ein.</translation>
    </message>
    <message>
        <source>Vyber záložní soubor a zadej vlastní slova.</source>
        <translation>Wähle die Sicherungsdatei und gib deine eigenen Wörter ein.</translation>
    </message>
    <message>
        <source>Vyber záložní soubor mimo složku peněženky.</source>
        <translation>Wähle eine Sicherungsdatei außerhalb des Wallet-Ordners.</translation>
    </message>
    <message>
        <source>Pro novou peněženku nelze vytvořit složku.</source>
        <translation>Für das neue Wallet kann kein Ordner angelegt werden.</translation>
    </message>
    <message>
        <source>Připravuji peněženku…</source>
        <translation>Wallet wird vorbereitet…</translation>
    </message>
    <message>
        <source>Záložní soubor se nepodařilo načíst.</source>
        <translation>Die Sicherungsdatei konnte nicht geladen werden.</translation>
    </message>
    <message>
        <source>Místní jádro se nepodařilo otevřít.</source>
        <translation>Der lokale Kern konnte nicht geöffnet werden.</translation>
    </message>
    <message>
        <source>Jádro odmítlo operaci. Zkontroluj slova a vybranou zálohu.</source>
        <translation>Der Kern hat den Vorgang abgelehnt. Prüfe die Wörter und die gewählte Sicherung.</translation>
    </message>
    <message>
        <source>Jádro nevrátilo nativní adresu VORN.</source>
        <translation>Der Kern hat keine native VORN-Adresse geliefert.</translation>
    </message>
    <message>
        <source>Tuto adresu už máš mezi uloženými peněženkami.</source>
        <translation>Diese Adresse hast du bereits unter deinen gespeicherten Wallets.</translation>
    </message>
    <message>
        <source>Záloha neobsahuje nativní peněženku s 25 slovy.</source>
        <translation>Die Sicherung enthält kein natives Wallet mit 25 Wörtern.</translation>
    </message>
    <message>
        <source>Uložení a kontrola záložního souboru se nezdařily.</source>
        <translation>Speichern und Prüfen der Sicherungsdatei sind fehlgeschlagen.</translation>
    </message>
    <message>
        <source>Ověření nové peněženky selhalo.</source>
        <translation>Die Prüfung des neuen Wallets ist fehlgeschlagen.</translation>
    </message>
    <message>
        <source>Stav původní peněženky se změnil. Otevři ji a zkus to znovu.</source>
        <translation>Der Zustand des ursprünglichen Wallets hat sich geändert. Öffne es und versuche es erneut.</translation>
    </message>
    <message>
        <source>Nová peněženka je vybraná.</source>
        <translation>Das neue Wallet ist ausgewählt.</translation>
    </message>
    <message>
        <source>Vstup do místnosti znovu.</source>
        <translation>Der Raum wird erneut betreten.</translation>
    </message>
    <message>
        <source>Počkej chvíli před dalším pokusem.</source>
        <translation>Warte einen Moment vor dem nächsten Versuch.</translation>
    </message>
    <message>
        <source>Zpráva obsahuje odkaz nebo telefonní číslo.</source>
        <translation>Die Nachricht enthält einen Link oder eine Telefonnummer.</translation>
    </message>
    <message>
        <source>Zpráva musí mít 1 až 500 znaků.</source>
        <translation>Eine Nachricht muss 1 bis 500 Zeichen haben.</translation>
    </message>
    <message>
        <source>Se Diriderire se nepodařilo spojit.</source>
        <translation>Die Verbindung zu Diriderira ist fehlgeschlagen.</translation>
    </message>
    <message>
        <source>Zpráva byla nahlášena.</source>
        <translation>Die Nachricht wurde gemeldet.</translation>
    </message>
    <message>
        <source>Ověřený uzel je připravený ke spuštění.</source>
        <translation>Der geprüfte Knoten ist startbereit.</translation>
    </message>
    <message>
        <source>Vlastní VORN uzel ještě není nainstalovaný.</source>
        <translation>Der eigene VORN-Knoten ist noch nicht installiert.</translation>
    </message>
    <message>
        <source>Pro tento systém zatím není ověřený VORN uzel.</source>
        <translation>Für dieses System gibt es noch keinen geprüften VORN-Knoten.</translation>
    </message>
    <message>
        <source>Uložený balík uzlu neprošel kontrolou. Stahuji ověřenou náhradu…</source>
        <translation>Das gespeicherte Knotenpaket hat die Prüfung nicht bestanden. Geprüfter Ersatz wird heruntergeladen…</translation>
    </message>
    <message>
        <source>Instalace uzlu byla zastavena před aktivací.</source>
        <translation>Die Knoteninstallation wurde vor der Aktivierung angehalten.</translation>
    </message>
    <message>
        <source>Vlastní uzel je vypnutý. Automatické spuštění uzlu je vypnuté.</source>
        <translation>Der eigene Knoten ist ausgeschaltet. Der automatische Start des Knotens ist ausgeschaltet.</translation>
    </message>
    <message>
        <source>Automatické spuštění uzlu se nepodařilo uložit.</source>
        <translation>Der automatische Start des Knotens konnte nicht gespeichert werden.</translation>
    </message>
    <message>
        <source>Zadej port 1024–65535 a nejvýše 16 adres uzlů.</source>
        <translation>Gib einen Port von 1024 bis 65535 und höchstens 16 Knotenadressen ein.</translation>
    </message>
    <message>
        <source>Každý uzel musí mít úplnou HTTP nebo HTTPS adresu bez hesla a fragmentu.</source>
        <translation>Jeder Knoten braucht eine vollständige HTTP- oder HTTPS-Adresse ohne Passwort und Fragment.</translation>
    </message>
    <message>
        <source>Ulož 1 až 16 známých VORN peer adres.</source>
        <translation>Speichere 1 bis 16 bekannte VORN-Peer-Adressen.</translation>
    </message>
    <message>
        <source>Nastavení ostatních uzlů se nepodařilo uložit.</source>
        <translation>Die Einstellungen der anderen Knoten konnten nicht gespeichert werden.</translation>
    </message>
    <message>
        <source>Vlastní uzel je ověřený a synchronizovaný. Peněženka používá místní spojení.</source>
        <translation>Der eigene Knoten ist geprüft und synchronisiert. Das Wallet nutzt die lokale Verbindung.</translation>
    </message>
    <message>
        <source>Uzel se synchronizuje s ostatními VORN uzly…</source>
        <translation>Der Knoten synchronisiert sich mit anderen VORN-Knoten…</translation>
    </message>
    <message>
        <source>Adresář pro uzel nelze vytvořit.</source>
        <translation>Der Ordner des Knotens kann nicht angelegt werden.</translation>
    </message>
    <message>
        <source>Uzel právě instaluje jiná spuštěná peněženka.</source>
        <translation>Ein anderes laufendes Wallet installiert den Knoten gerade.</translation>
    </message>
    <message>
        <source>Hledám podepsané vydání VORN uzlu na GitHubu…</source>
        <translation>Signierte VORN-Knotenversion wird auf GitHub gesucht…</translation>
    </message>
    <message>
        <source>Seznam uzlů z GitHubu se nepodařilo načíst. Stávající uzel zůstává zachován.</source>
        <translation>Die Knotenliste von GitHub konnte nicht geladen werden. Der vorhandene Knoten bleibt erhalten.</translation>
    </message>
    <message>
        <source>Dočasný adresář pro stažení nelze vytvořit.</source>
        <translation>Ein temporärer Download-Ordner kann nicht angelegt werden.</translation>
    </message>
    <message>
        <source>Stahuji ověřený VORN uzel…</source>
        <translation>Geprüfter VORN-Knoten wird heruntergeladen…</translation>
    </message>
    <message>
        <source>Stažení uzlu není úplné nebo nesouhlasí podepsaný kontrolní součet.</source>
        <translation>Der Knotendownload ist unvollständig oder passt nicht zur signierten Prüfsumme.</translation>
    </message>
    <message>
        <source>Ověřený balík uzlu nelze uložit.</source>
        <translation>Das geprüfte Knotenpaket kann nicht gespeichert werden.</translation>
    </message>
    <message>
        <source>Poškozený balík uzlu se nepodařilo bezpečně nahradit ověřenou kopií.</source>
        <translation>Das beschädigte Knotenpaket konnte nicht sicher durch eine geprüfte Kopie ersetzt werden.</translation>
    </message>
    <message>
        <source>Balík uzlu nelze zkopírovat do instalačního adresáře.</source>
        <translation>Das Knotenpaket kann nicht in den Installationsordner kopiert werden.</translation>
    </message>
    <message>
        <source>Ověřenou instalaci uzlu se nepodařilo dokončit.</source>
        <translation>Die geprüfte Knoteninstallation konnte nicht abgeschlossen werden.</translation>
    </message>
    <message>
        <source>Podpis a kontrolní součet uzlu byly ověřeny.</source>
        <translation>Signatur und Prüfsumme des Knotens wurden geprüft.</translation>
    </message>
    <message>
        <source> Předchozí ověřená verze zůstává zachována.</source>
        <translation> Die vorige geprüfte Version bleibt erhalten.</translation>
    </message>
    <message>
        <source>V systému chybí nástroj tar potřebný pro rozbalení ověřeného uzlu.</source>
        <translation>Dem System fehlt das Werkzeug tar zum Entpacken des geprüften Knotens.</translation>
    </message>
    <message>
        <source>Kontroluji soubory uzlu a kompatibilitu systému…</source>
        <translation>Dateien des Knotens und Kompatibilität des Systems werden geprüft…</translation>
    </message>
    <message>
        <source>Pracovní adresář uzlu nelze vytvořit.</source>
        <translation>Der Arbeitsordner des Knotens kann nicht angelegt werden.</translation>
    </message>
    <message>
        <source>Ověřený archiv uzlu nelze přečíst.</source>
        <translation>Das geprüfte Knotenarchiv kann nicht gelesen werden.</translation>
    </message>
    <message>
        <source>Archiv uzlu obsahuje nepovolené cesty nebo odkazy.</source>
        <translation>Das Knotenarchiv enthält unzulässige Pfade oder Verknüpfungen.</translation>
    </message>
    <message>
        <source>Ověřený archiv uzlu se nepodařilo rozbalit.</source>
        <translation>Das geprüfte Knotenarchiv konnte nicht entpackt werden.</translation>
    </message>
    <message>
        <source>Rozbalený uzel obsahuje nepovolené soubory.</source>
        <translation>Der entpackte Knoten enthält unzulässige Dateien.</translation>
    </message>
    <message>
        <source>Spustitelný soubor uzlu neodpovídá podepsanému vydání.</source>
        <translation>Die ausführbare Datei des Knotens passt nicht zur signierten Version.</translation>
    </message>
    <message>
        <source>Stažený uzel tento systém nepodporuje. Peněženka zůstává dostupná.</source>
        <translation>Der heruntergeladene Knoten unterstützt dieses System nicht. Das Wallet bleibt verfügbar.</translation>
    </message>
    <message>
        <source>Datový adresář uzlu nelze vytvořit.</source>
        <translation>Der Datenordner des Knotens kann nicht angelegt werden.</translation>
    </message>
    <message>
        <source>Datový adresář není prázdný nebo jej nelze označit jako VORN mainnet.</source>
        <translation>Der Datenordner ist nicht leer oder kann nicht als VORN-Hauptnetz gekennzeichnet werden.</translation>
    </message>
    <message>
        <source>Datový adresář patří jiné síti. Nebyl změněn.</source>
        <translation>Der Datenordner gehört zu einem anderen Netzwerk. Er wurde nicht geändert.</translation>
    </message>
    <message>
        <source>Volné místní porty uzlu nelze rezervovat.</source>
        <translation>Freie lokale Ports für den Knoten können nicht reserviert werden.</translation>
    </message>
    <message>
        <source>Spouštím vlastní VORN uzel…</source>
        <translation>Eigener VORN-Knoten wird gestartet…</translation>
    </message>
    <message>
        <source>Uzel běží. Ověřuji VORN síť a místní spojení…</source>
        <translation>Der Knoten läuft. VORN-Netzwerk und lokale Verbindung werden geprüft…</translation>
    </message>
    <message>
        <source>Čekám na místní VORN uzel…</source>
        <translation>Warte auf den lokalen VORN-Knoten…</translation>
    </message>
    <message>
        <source>Místní uzel hlásí jinou síť nebo pravidla. Platby přes něj jsou blokované.</source>
        <translation>Der lokale Knoten meldet ein anderes Netzwerk oder andere Regeln. Zahlungen über ihn sind gesperrt.</translation>
    </message>
    <message>
        <source>Ověřenou aktivní verzi uzlu nelze uložit.</source>
        <translation>Die geprüfte aktive Knotenversion kann nicht gespeichert werden.</translation>
    </message>
    <message>
        <source>VORN síť ověřena. Synchronizuji úplná kola s ostatními uzly…</source>
        <translation>VORN-Netzwerk geprüft. Vollständige Runden werden mit anderen Knoten synchronisiert…</translation>
    </message>
    <message>
        <source>Genesis místního uzlu nesouhlasí s VORN mainnet. Uzel nebude použit.</source>
        <translation>Die Genesis des lokalen Knotens passt nicht zum VORN-Hauptnetz. Der Knoten wird nicht verwendet.</translation>
    </message>
    <message>
        <source>Nové vydání uzlu se nepodařilo ověřit při spuštění.</source>
        <translation>Die neue Knotenversion konnte beim Start nicht geprüft werden.</translation>
    </message>
    <message>
        <source>Vlastní uzel je vypnutý.</source>
        <translation>Der eigene Knoten ist ausgeschaltet.</translation>
    </message>
    <message>
        <source>Uzel se nepodařilo spustit: %1</source>
        <translation>Der Knoten konnte nicht gestartet werden: %1</translation>
    </message>
    <message>
        <source>Uzel se přerušil. Za %1 s jej automaticky spustím znovu.</source>
        <translation>Der Knoten wurde unterbrochen. In %1 s wird er automatisch neu gestartet.</translation>
    </message>
    <message>
        <source>Místní uzel není spuštěn.</source>
        <translation>Der lokale Knoten läuft nicht.</translation>
    </message>
    <message>
        <source>Ověřuji místní uzel a spojení s peery…</source>
        <translation>Lokaler Knoten und Verbindung zu Peers werden geprüft…</translation>
    </message>
    <message>
        <source>Sdílení uzlu je vypnuté.</source>
        <translation>Das Teilen des Knotens ist ausgeschaltet.</translation>
    </message>
    <message>
        <source>Komunitní VORN peer naslouchá na portu %1.</source>
        <translation>Der VORN-Community-Peer lauscht auf Port %1.</translation>
    </message>
    <message>
        <source>Port komunitního uzlu nelze otevřít.</source>
        <translation>Der Port des Community-Knotens kann nicht geöffnet werden.</translation>
    </message>
    <message>
        <source>Místní uzel má jinou síť nebo pravidla.</source>
        <translation>Der lokale Knoten hat ein anderes Netzwerk oder andere Regeln.</translation>
    </message>
    <message>
        <source>Nesouhlasí genesis místního uzlu.</source>
        <translation>Die Genesis des lokalen Knotens stimmt nicht überein.</translation>
    </message>
    <message>
        <source>Místní hlavička není platná.</source>
        <translation>Der lokale Header ist ungültig.</translation>
    </message>
    <message>
        <source>Čekám na ověřitelného VORN peera. Zkontrolujte adresy a připojení.</source>
        <translation>Warte auf einen prüfbaren VORN-Peer. Prüfe die Adressen und die Verbindung.</translation>
    </message>
    <message>
        <source>Ověřuji a stahuji celá HTP kola…</source>
        <translation>Vollständige HTP-Runden werden geprüft und heruntergeladen…</translation>
    </message>
    <message>
        <source>Místní řetězec je ověřený a aktuální.</source>
        <translation>Die lokale Kette ist geprüft und aktuell.</translation>
    </message>
    <message>
        <source>Společný předek není na hranici úplného HTP kola.</source>
        <translation>Der gemeinsame Vorfahre liegt nicht an der Grenze einer vollständigen HTP-Runde.</translation>
    </message>
    <message>
        <source>Nezávisle ověřená práce nebo vrchol řetězce nesouhlasí.</source>
        <translation>Die unabhängig geprüfte Arbeit oder die Kettenspitze stimmt nicht überein.</translation>
    </message>
    <message>
        <source>Peer vrátil neúplné HTP kolo nebo změnil větev.</source>
        <translation>Der Peer hat eine unvollständige HTP-Runde geliefert oder den Zweig gewechselt.</translation>
    </message>
    <message>
        <source>Větev překročila bezpečné okno 512 kol / 64 MiB.</source>
        <translation>Der Zweig hat das sichere Fenster von 512 Runden / 64 MiB überschritten.</translation>
    </message>
    <message>
        <source>Peer změnil rozpracovanou větev.</source>
        <translation>Der Peer hat den begonnenen Zweig gewechselt.</translation>
    </message>
    <message>
        <source>Nesouhlasí potvrzení místního zápisu HTP kola.</source>
        <translation>Die Bestätigung des lokalen Schreibens der HTP-Runde stimmt nicht überein.</translation>
    </message>
    <message>
        <source>Ověřuji HTP kola: %1 / %2 bloků.</source>
        <translation>HTP-Runden werden geprüft: %1 / %2 Blöcke.</translation>
    </message>
    <message>
        <source>Odpověď překročila bezpečný limit.</source>
        <translation>Die Antwort hat das sichere Limit überschritten.</translation>
    </message>
    <message>
        <source>Uzel neodpověděl včas nebo požadavek odmítl.</source>
        <translation>Der Knoten hat nicht rechtzeitig geantwortet oder die Anfrage abgelehnt.</translation>
    </message>
    <message>
        <source>Nesouhlasí identita záložního uzlu.</source>
        <translation>Die Identität des Ersatzknotens stimmt nicht überein.</translation>
    </message>
    <message>
        <source>Neplatná odpověď uzlu.</source>
        <translation>Ungültige Antwort des Knotens.</translation>
    </message>
    <message>
        <source>Místní uzel není připojen.</source>
        <translation>Der lokale Knoten ist nicht verbunden.</translation>
    </message>
    <message>
        <source>Peer má jinou síť, genesis nebo pravidla.</source>
        <translation>Der Peer hat ein anderes Netzwerk, eine andere Genesis oder andere Regeln.</translation>
    </message>
    <message>
        <source>Nahrávku se nepodařilo přehrát.</source>
        <translation>Die Aufnahme konnte nicht abgespielt werden.</translation>
    </message>
    <message>
        <source>Nepodařilo se vytvořit dočasný adresář pro zvuk.</source>
        <translation>Ein temporärer Ordner für das Audio konnte nicht angelegt werden.</translation>
    </message>
    <message>
        <source>Povol přístup k mikrofonu v nastavení systému.</source>
        <translation>Erlaube den Zugriff auf das Mikrofon in den Systemeinstellungen.</translation>
    </message>
    <message>
        <source>Systém nenašel dostupný mikrofon.</source>
        <translation>Das System hat kein verfügbares Mikrofon gefunden.</translation>
    </message>
    <message>
        <source>Systém nemá dostupný kodek Opus ani AAC.</source>
        <translation>Das System hat weder einen Opus- noch einen AAC-Codec.</translation>
    </message>
    <message>
        <source>Nahrávku se nepodařilo uložit.</source>
        <translation>Die Aufnahme konnte nicht gespeichert werden.</translation>
    </message>
    <message>
        <source>Nahrávka je prázdná nebo překročila velikostní limit.</source>
        <translation>Die Aufnahme ist leer oder überschreitet die Größengrenze.</translation>
    </message>
    <message>
        <source>Zvuk může trvat nejvýše 30 sekund.</source>
        <translation>Audio darf höchstens 30 Sekunden dauern.</translation>
    </message>
    <message>
        <source>Vyber místní MP3 soubor.</source>
        <translation>Wähle eine lokale MP3-Datei.</translation>
    </message>
    <message>
        <source>MP3 soubor nelze otevřít.</source>
        <translation>Die MP3-Datei kann nicht geöffnet werden.</translation>
    </message>
    <message>
        <source>MP3 musí být platná nahrávka do 30 sekund a 512 kB.</source>
        <translation>Eine MP3 muss eine gültige Aufnahme bis 30 Sekunden und 512 kB sein.</translation>
    </message>
    <message>
        <source>MP3 soubor se nepodařilo přiložit.</source>
        <translation>Die MP3-Datei konnte nicht angehängt werden.</translation>
    </message>
    <message>
        <source>Nahrávku se nepodařilo uložit k přehrání.</source>
        <translation>Die Aufnahme konnte nicht zum Abspielen gespeichert werden.</translation>
    </message>
    <message>
        <source>Připojuji se k poolu…</source>
        <translation>Verbindung zum Pool wird aufgebaut…</translation>
    </message>
    <message>
        <source>Těžba zastavena.</source>
        <translation>Mining angehalten.</translation>
    </message>
    <message>
        <source>V cestě ti stojí peklo. Obnovuji spojení…</source>
        <translation>Die Hölle steht dir im Weg. Verbindung wird wiederhergestellt…</translation>
    </message>
    <message>
        <source>Přihlašuji miner do poolu…</source>
        <translation>Miner wird beim Pool angemeldet…</translation>
    </message>
    <message>
        <source>Pool poslal neplatnou odpověď.</source>
        <translation>Der Pool hat eine ungültige Antwort gesendet.</translation>
    </message>
    <message>
        <source>Příprava RandomX selhala.</source>
        <translation>Die Vorbereitung von RandomX ist fehlgeschlagen.</translation>
    </message>
    <message>
        <source>Těžba běží</source>
        <translation>Mining läuft</translation>
    </message>
    <message>
        <source>Pool poslal neplatný mining job.</source>
        <translation>Der Pool hat einen ungültigen Mining-Job gesendet.</translation>
    </message>
    <message>
        <source>Podíl odmítnut.</source>
        <translation>Anteil abgelehnt.</translation>
    </message>
    <message>
        <source>Pool odmítl požadavek.</source>
        <translation>Der Pool hat die Anfrage abgelehnt.</translation>
    </message>
    <message>
        <source>Pool nevrátil worker ID.</source>
        <translation>Der Pool hat keine Worker-ID geliefert.</translation>
    </message>
    <message>
        <source>Podíl přijat.</source>
        <translation>Anteil angenommen.</translation>
    </message>
    <message>
        <source>Pool poslal nepodporovaný algoritmus.</source>
        <translation>Der Pool hat einen nicht unterstützten Algorithmus gesendet.</translation>
    </message>
    <message>
        <source>Pool poslal nulový target.</source>
        <translation>Der Pool hat ein Null-Target gesendet.</translation>
    </message>
    <message>
        <source>Výkon byl snížen kvůli teplotě.</source>
        <translation>Die Leistung wurde wegen der Temperatur gesenkt.</translation>
    </message>
    <message>
        <source>RandomX VM se nepodařilo vytvořit.</source>
        <translation>Die RandomX-VM konnte nicht erstellt werden.</translation>
    </message>
    <message>
        <source>Nedostatek paměti pro těžbu.</source>
        <translation>Nicht genug Speicher für das Mining.</translation>
    </message>
    <message>
        <source>Údaje o dostupné paměti nejsou k dispozici. Těžba se nespustila.</source>
        <translation>Angaben zum verfügbaren Speicher fehlen. Das Mining wurde nicht gestartet.</translation>
    </message>
    <message>
        <source>Android hlásí nedostatek paměti. Těžba je zastavena.</source>
        <translation>Android meldet Speichermangel. Das Mining ist angehalten.</translation>
    </message>
    <message>
        <source>Pro RandomX nezbývá dost paměti s rezervou pro systém.</source>
        <translation>Für RandomX bleibt mit Reserve für das System nicht genug Speicher.</translation>
    </message>
    <message>
        <source>Android hlásí silné přehřívání. Těžba je zastavena.</source>
        <translation>Android meldet starke Überhitzung. Das Mining ist angehalten.</translation>
    </message>
    <message>
        <source>Pro celý dataset nezbývá dost paměti. Používám light režim.</source>
        <translation>Für den vollständigen Datensatz bleibt nicht genug Speicher. Der Light-Modus wird verwendet.</translation>
    </message>
    <message>
        <source>Android omezuje výkon kvůli teplotě. Používám light režim při 25 %.</source>
        <translation>Android drosselt die Leistung wegen der Temperatur. Der Light-Modus wird mit 25 % verwendet.</translation>
    </message>
    <message>
        <source>Pro tuto relaci zůstává bezpečnější light režim.</source>
        <translation>Für diese Sitzung bleibt der sicherere Light-Modus.</translation>
    </message>
    <message>
        <source>Příprava RandomX selhala; paměť byla uvolněna.</source>
        <translation>Die Vorbereitung von RandomX ist fehlgeschlagen; der Speicher wurde freigegeben.</translation>
    </message>
    <message>
        <source>Připravuji RandomX cache…</source>
        <translation>RandomX-Cache wird vorbereitet…</translation>
    </message>
    <message>
        <source>Parametry RandomX datasetu neodpovídají rx/0.</source>
        <translation>Die Parameter des RandomX-Datensatzes passen nicht zu rx/0.</translation>
    </message>
    <message>
        <source>Připravuji celý RandomX dataset…</source>
        <translation>Vollständiger RandomX-Datensatz wird vorbereitet…</translation>
    </message>
    <message>
        <source>JIT není dostupné. Používám interpretovaný výpočet.</source>
        <translation>JIT ist nicht verfügbar. Es wird interpretiert gerechnet.</translation>
    </message>
    <message>
        <source>RandomX je připraven.</source>
        <translation>RandomX ist bereit.</translation>
    </message>
    <message>
        <source>Neplatná místní hlavička.</source>
        <translation>Der lokale Header ist ungültig.</translation>
    </message>
    <message>
        <source>Peer vrátil neplatnou hlavičku.</source>
        <translation>Der Peer lieferte einen ungültigen Header.</translation>
    </message>
    <message>
        <source>Místní VORN uzel požadavek neověřil.</source>
        <translation>Der lokale VORN-Knoten hat die Anfrage nicht bestätigt.</translation>
    </message>
    <message>
        <source>Místní VORN uzel požadavek odmítl.</source>
        <translation>Der lokale VORN-Knoten hat die Anfrage abgelehnt.</translation>
    </message>
    <message>
        <source>Pool na podíl neodpověděl. Obnovuji spojení…</source>
        <translation>Der Pool hat auf den Anteil nicht geantwortet. Verbindung wird wiederhergestellt…</translation>
    </message>
    <message>
        <source>V češtině často odděluje tečka před třemi číslicemi tisíce. Pro desetinná místa použij čárku, například 1,5.</source>
        <translation>Im Tschechischen trennt ein Punkt vor drei Ziffern oft die Tausender. Verwende für Dezimalstellen ein Komma, wie in 1,5.</translation>
    </message>
    <message>
        <source>Řádek %1: v češtině často odděluje tečka před třemi číslicemi tisíce. Pro desetinná místa použij čárku, například 1,5.</source>
        <translation>Zeile %1: Im Tschechischen trennt ein Punkt vor drei Ziffern oft die Tausender. Verwende für Dezimalstellen ein Komma, wie in 1,5.</translation>
    </message>
    <message>
        <source>V angličtině odděluje čárka před třemi číslicemi tisíce. Pro desetinná místa použij tečku, například 1.5.</source>
        <translation>Im Englischen trennt ein Komma vor drei Ziffern die Tausender. Verwende für Dezimalstellen einen Punkt, wie in 1.5.</translation>
    </message>
    <message>
        <source>Řádek %1: v angličtině odděluje čárka před třemi číslicemi tisíce. Pro desetinná místa použij tečku, například 1.5.</source>
        <translation>Zeile %1: Im Englischen trennt ein Komma vor drei Ziffern die Tausender. Verwende für Dezimalstellen einen Punkt, wie in 1.5.</translation>
    </message>
    <message>
        <source>V němčině odděluje tečka před třemi číslicemi tisíce. Pro desetinná místa použij čárku, například 1,5.</source>
        <translation>Im Deutschen trennt ein Punkt vor drei Ziffern die Tausender. Verwende für Dezimalstellen ein Komma, wie in 1,5.</translation>
    </message>
    <message>
        <source>Řádek %1: v němčině odděluje tečka před třemi číslicemi tisíce. Pro desetinná místa použij čárku, například 1,5.</source>
        <translation>Zeile %1: Im Deutschen trennt ein Punkt vor drei Ziffern die Tausender. Verwende für Dezimalstellen ein Komma, wie in 1,5.</translation>
    </message>
    <message>
        <source>Peněženka je zamčená. Kniha zůstává otevřená.</source>
        <translation>Das Wallet ist gesperrt. Das Buch bleibt geöffnet.</translation>
    </message>
    <message>
        <source>Platba nebyla odeslána: záznam platby nelze uložit, ve složce peněženky není dost volného místa. Uvolni místo na disku a odešli ji znovu.</source>
        <translation>Die Zahlung wurde nicht gesendet: Ihr Eintrag kann nicht gespeichert werden, im Wallet-Ordner ist nicht genug Speicherplatz frei. Gib Speicherplatz frei und sende sie erneut.</translation>
    </message>
    <message>
        <source>Platba nebyla odeslána: záznam platby nelze uložit, do složky peněženky nelze zapisovat (chybí oprávnění). Povol zápis a odešli ji znovu.</source>
        <translation>Die Zahlung wurde nicht gesendet: Ihr Eintrag kann nicht gespeichert werden, in den Wallet-Ordner kann nicht geschrieben werden (keine Berechtigung). Erlaube das Schreiben und sende sie erneut.</translation>
    </message>
    <message>
        <source>Platba nebyla odeslána: záznam platby se nepodařilo bezpečně uložit.</source>
        <translation>Die Zahlung wurde nicht gesendet: Ihr Eintrag konnte nicht sicher gespeichert werden.</translation>
    </message>
    <message>
        <source>Změna adresáře ještě není uložená na disku: ve složce peněženky není dost volného místa. Jakmile místo uvolníš, uložení se zopakuje samo, nebo použij Zopakovat uložení adresáře. Do té doby peněženku nezavírej.</source>
        <translation>Die Adressbuchänderung ist noch nicht auf dem Datenträger gespeichert: Im Wallet-Ordner ist nicht genug Speicherplatz frei. Sobald du Speicherplatz freigibst, wird das Speichern von selbst wiederholt, oder verwende Speichern des Adressbuchs wiederholen. Bis dahin schließe das Wallet nicht.</translation>
    </message>
    <message>
        <source>Změna adresáře ještě není uložená na disku: do složky peněženky nelze zapisovat (chybí oprávnění). Jakmile zápis povolíš, uložení se zopakuje samo, nebo použij Zopakovat uložení adresáře. Do té doby peněženku nezavírej.</source>
        <translation>Die Adressbuchänderung ist noch nicht auf dem Datenträger gespeichert: In den Wallet-Ordner kann nicht geschrieben werden (keine Berechtigung). Sobald du das Schreiben erlaubst, wird das Speichern von selbst wiederholt, oder verwende Speichern des Adressbuchs wiederholen. Bis dahin schließe das Wallet nicht.</translation>
    </message>
    <message>
        <source>Změna adresáře ještě není potvrzená na disku. Uložení se zopakuje samo, nebo použij Zopakovat uložení adresáře. Do té doby peněženku nezavírej.</source>
        <translation>Die Adressbuchänderung ist noch nicht auf dem Datenträger bestätigt. Das Speichern wird von selbst wiederholt, oder verwende Speichern des Adressbuchs wiederholen. Bis dahin schließe das Wallet nicht.</translation>
    </message>
    <message>
        <source>Volbu jazyka se nepodařilo uložit: ve složce nastavení není dost volného místa. Platí jen do ukončení programu; příště se peněženka spustí v dříve uloženém jazyce.</source>
        <translation>Die Sprachwahl konnte nicht gespeichert werden: Im Einstellungsordner ist nicht genug Speicherplatz frei. Sie gilt nur bis zum Ende des Programms; der nächste Start erfolgt in der zuvor gespeicherten Sprache.</translation>
    </message>
    <message>
        <source>Volbu jazyka se nepodařilo uložit: do složky nastavení nelze zapisovat (chybí oprávnění). Platí jen do ukončení programu; příště se peněženka spustí v dříve uloženém jazyce.</source>
        <translation>Die Sprachwahl konnte nicht gespeichert werden: In den Einstellungsordner kann nicht geschrieben werden (keine Berechtigung). Sie gilt nur bis zum Ende des Programms; der nächste Start erfolgt in der zuvor gespeicherten Sprache.</translation>
    </message>
    <message>
        <source>Volbu jazyka se nepodařilo uložit. Platí jen do ukončení programu; příště se peněženka spustí v dříve uloženém jazyce.</source>
        <translation>Die Sprachwahl konnte nicht gespeichert werden. Sie gilt nur bis zum Ende des Programms; der nächste Start erfolgt in der zuvor gespeicherten Sprache.</translation>
    </message>
    <message>
        <source>Záložní soubor %1 se nepodařilo uložit: jeho složka neexistuje. Vyber jiné umístění.</source>
        <translation>Die Sicherungsdatei %1 konnte nicht gespeichert werden: Ihr Ordner existiert nicht. Wähle einen anderen Ort.</translation>
    </message>
    <message>
        <source>Záložní soubor %1 se nepodařilo uložit: ve složce není dost volného místa. Uvolni místo nebo vyber jiné umístění.</source>
        <translation>Die Sicherungsdatei %1 konnte nicht gespeichert werden: In ihrem Ordner ist nicht genug Speicherplatz frei. Gib Speicherplatz frei oder wähle einen anderen Ort.</translation>
    </message>
    <message>
        <source>Záložní soubor %1 se nepodařilo uložit: do složky nelze zapisovat (chybí oprávnění). Vyber jiné umístění.</source>
        <translation>Die Sicherungsdatei %1 konnte nicht gespeichert werden: In ihren Ordner kann nicht geschrieben werden (keine Berechtigung). Wähle einen anderen Ort.</translation>
    </message>
    <message>
        <source>Záložní soubor %1 se nepodařilo uložit: souborový systém složky nepřijímá některý znak jeho názvu. Vyber jiný název nebo jiné umístění.</source>
        <translation>Die Sicherungsdatei %1 konnte nicht gespeichert werden: Das Dateisystem ihres Ordners nimmt ein Zeichen ihres Namens nicht an. Wähle einen anderen Namen oder einen anderen Ort.</translation>
    </message>
    <message>
        <source>Záložní soubor %1 se po uložení nepodařilo přečíst beze změny. Vyber jiné umístění.</source>
        <translation>Die Sicherungsdatei %1 ließ sich nach dem Speichern nicht unverändert lesen. Wähle einen anderen Ort.</translation>
    </message>
    <message>
        <source>Zadej vlastní slova (nejvýš 2048 znaků).</source>
        <translation>Gib deine eigenen Wörter ein (höchstens 2048 Zeichen).</translation>
    </message>
    <message>
        <source>Záložní soubor %1 je symbolický odkaz. Vyber soubor, ne odkaz.</source>
        <translation>Die Sicherungsdatei %1 ist ein symbolischer Link. Wähle eine Datei, keinen Link.</translation>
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
    <message numerus="yes">
        <source>Do aktivace zbývá %n bloků.</source>
        <translation>
            <numerusform>Noch %n Block bis zur Aktivierung.</numerusform>
            <numerusform>Noch %n Blöcke bis zur Aktivierung.</numerusform>
        </translation>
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
    <message numerus="yes">
        <source>Doba vkladu · %n dní</source>
        <translation>
            <numerusform>Laufzeit · %n Tag</numerusform>
            <numerusform>Laufzeit · %n Tage</numerusform>
        </translation>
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
    <message numerus="yes">
        <source>%1 VORN · %n dní</source>
        <translation>
            <numerusform>%1 VORN · %n Tag</numerusform>
            <numerusform>%1 VORN · %n Tage</numerusform>
        </translation>
    </message>
    <message>
        <source>Vybráno</source>
        <translation>Ausgezahlt</translation>
    </message>
    <message>
        <source>Zkontrolovat výběr</source>
        <translation>Auszahlung prüfen</translation>
    </message>
    <message numerus="yes">
        <source>Vklad · %1 VORN na %n dní</source>
        <translation>
            <numerusform>Einlage · %1 VORN für %n Tag</numerusform>
            <numerusform>Einlage · %1 VORN für %n Tage</numerusform>
        </translation>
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
<context>
    <name>Preferences</name>
    <message>
        <source>Volbu jazyka se nepodařilo uložit: ve složce nastavení není dost volného místa. Platí jen do ukončení programu; příště se peněženka spustí v dříve uloženém jazyce.</source>
        <translation>Die Sprachwahl konnte nicht gespeichert werden: Im Einstellungsordner ist nicht genug Speicherplatz frei. Sie gilt nur bis zum Ende des Programms; der nächste Start erfolgt in der zuvor gespeicherten Sprache.</translation>
    </message>
    <message>
        <source>Volbu jazyka se nepodařilo uložit: do složky nastavení nelze zapisovat (chybí oprávnění). Platí jen do ukončení programu; příště se peněženka spustí v dříve uloženém jazyce.</source>
        <translation>Die Sprachwahl konnte nicht gespeichert werden: In den Einstellungsordner kann nicht geschrieben werden (keine Berechtigung). Sie gilt nur bis zum Ende des Programms; der nächste Start erfolgt in der zuvor gespeicherten Sprache.</translation>
    </message>
    <message>
        <source>Volbu jazyka se nepodařilo uložit. Platí jen do ukončení programu; příště se peněženka spustí v dříve uloženém jazyce.</source>
        <translation>Die Sprachwahl konnte nicht gespeichert werden. Sie gilt nur bis zum Ende des Programms; der nächste Start erfolgt in der zuvor gespeicherten Sprache.</translation>
    </message>
</context>
<context>
    <name>FilePicker</name>
    <message>
        <source>Přepsat soubor?</source>
        <translation>Datei überschreiben?</translation>
    </message>
    <message>
        <source>Soubor %1 už existuje. Přepsat ho?</source>
        <translation>Die Datei %1 existiert bereits. Überschreiben?</translation>
    </message>
    <message>
        <source>Přepsat</source>
        <translation>Überschreiben</translation>
    </message>
    <message>
        <source>Zrušit</source>
        <translation>Abbrechen</translation>
    </message>
</context>
<context>
    <name>SaveFileDialog</name>
    <message>
        <source>Zadej název souboru.</source>
        <translation>Gib einen Dateinamen ein.</translation>
    </message>
    <message>
        <source>Název souboru nesmí být jen z mezer.</source>
        <translation>Ein Dateiname darf nicht nur aus Leerzeichen bestehen.</translation>
    </message>
    <message>
        <source>Název souboru nesmí obsahovat řídicí znak (například konec řádku).</source>
        <translation>Ein Dateiname darf kein Steuerzeichen enthalten (etwa einen Zeilenumbruch).</translation>
    </message>
    <message>
        <source>Soubor musí mít příponu .%1.</source>
        <translation>Die Datei muss die Endung .%1 haben.</translation>
    </message>
    <message>
        <source>%1 je složka. Zadej název souboru.</source>
        <translation>%1 ist ein Ordner. Gib einen Dateinamen ein.</translation>
    </message>
    <message>
        <source>Složka %1 neexistuje.</source>
        <translation>Der Ordner %1 existiert nicht.</translation>
    </message>
    <message>
        <source>%1 není složka.</source>
        <translation>%1 ist kein Ordner.</translation>
    </message>
    <message>
        <source>Do složky %1 nelze zapisovat (chybí oprávnění).</source>
        <translation>In den Ordner %1 kann nicht geschrieben werden (keine Berechtigung).</translation>
    </message>
    <message>
        <source>Ve složce %1 není dost volného místa.</source>
        <translation>Im Ordner %1 ist nicht genug Speicherplatz frei.</translation>
    </message>
    <message>
        <source>Do složky %1 se nepodařilo zapsat.</source>
        <translation>In den Ordner %1 konnte nicht geschrieben werden.</translation>
    </message>
    <message>
        <source>Nahoru</source>
        <translation>Nach oben</translation>
    </message>
    <message>
        <source>Nadřazená složka</source>
        <translation>Übergeordneter Ordner</translation>
    </message>
    <message>
        <source>Složka</source>
        <translation>Ordner</translation>
    </message>
    <message>
        <source>Název souboru</source>
        <translation>Dateiname</translation>
    </message>
    <message>
        <source>Filtr</source>
        <translation>Filter</translation>
    </message>
    <message>
        <source>Uložit</source>
        <translation>Speichern</translation>
    </message>
    <message>
        <source>Zrušit</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Název souboru je příliš dlouhý: nejvýš %1 bajtů i s příponou .%2.</source>
        <translation>Der Dateiname ist zu lang: höchstens %1 Bytes, die Endung .%2 eingeschlossen.</translation>
    </message>
    <message>
        <source>Název souboru je příliš dlouhý: nejvýš %1 bajtů.</source>
        <translation>Der Dateiname ist zu lang: höchstens %1 Bytes.</translation>
    </message>
    <message>
        <source>%1 je symbolický odkaz. Vyber soubor, ne odkaz.</source>
        <translation>%1 ist ein symbolischer Link. Wähle eine Datei, keinen Link.</translation>
    </message>
    <message>
        <source>Souborový systém složky %1 nepřijímá některý znak názvu. Zadej jiný název.</source>
        <translation>Das Dateisystem des Ordners %1 nimmt ein Zeichen des Namens nicht an. Gib einen anderen Namen ein.</translation>
    </message>
</context>
</TS>
