<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_GB" sourcelanguage="cs">
<context>
    <name>VornPeer</name>
    <message>
        <source>Místní uzel není spuštěn.</source>
        <translation>The local node is not running.</translation>
    </message>
    <message>
        <source>Ověřuji místní uzel a spojení s peery…</source>
        <translation>Checking the local node and the connection to peers…</translation>
    </message>
    <message>
        <source>Sdílení uzlu je vypnuté.</source>
        <translation>Sharing the node is off.</translation>
    </message>
    <message>
        <source>Komunitní VORN peer naslouchá na portu %1.</source>
        <translation>The community VORN peer listens on port %1.</translation>
    </message>
    <message>
        <source>Port komunitního uzlu nelze otevřít.</source>
        <translation>The community node's port cannot be opened.</translation>
    </message>
    <message>
        <source>Místní uzel má jinou síť nebo pravidla.</source>
        <translation>The local node has another network or rules.</translation>
    </message>
    <message>
        <source>Nesouhlasí genesis místního uzlu.</source>
        <translation>The local node's genesis does not match.</translation>
    </message>
    <message>
        <source>Místní hlavička není platná.</source>
        <translation>The local header is not valid.</translation>
    </message>
    <message>
        <source>Čekám na ověřitelného VORN peera. Zkontrolujte adresy a připojení.</source>
        <translation>Waiting for a verifiable VORN peer. Check the addresses and the connection.</translation>
    </message>
    <message>
        <source>Ověřuji a stahuji celá HTP kola…</source>
        <translation>Verifying and downloading complete HTP rounds…</translation>
    </message>
    <message>
        <source>Místní řetězec je ověřený a aktuální.</source>
        <translation>The local chain is verified and up to date.</translation>
    </message>
    <message>
        <source>Společný předek není na hranici úplného HTP kola.</source>
        <translation>The common ancestor is not at the boundary of a complete HTP round.</translation>
    </message>
    <message>
        <source>Nezávisle ověřená práce nebo vrchol řetězce nesouhlasí.</source>
        <translation>The independently verified work or the chain tip does not match.</translation>
    </message>
    <message>
        <source>Peer vrátil neúplné HTP kolo nebo změnil větev.</source>
        <translation>The peer returned an incomplete HTP round or changed the branch.</translation>
    </message>
    <message>
        <source>Větev překročila bezpečné okno 512 kol / 64 MiB.</source>
        <translation>The branch exceeded the safe window of 512 rounds / 64 MiB.</translation>
    </message>
    <message>
        <source>Peer změnil rozpracovanou větev.</source>
        <translation>The peer changed the branch in progress.</translation>
    </message>
    <message>
        <source>Nesouhlasí potvrzení místního zápisu HTP kola.</source>
        <translation>The confirmation of the local HTP round write does not match.</translation>
    </message>
    <message>
        <source>Ověřuji HTP kola: %1 / %2 bloků.</source>
        <translation>Verifying HTP rounds: %1 / %2 blocks.</translation>
    </message>
    <message>
        <source>Odpověď překročila bezpečný limit.</source>
        <translation>The reply exceeded the safe limit.</translation>
    </message>
    <message>
        <source>Uzel neodpověděl včas nebo požadavek odmítl.</source>
        <translation>The node did not answer in time or refused the request.</translation>
    </message>
    <message>
        <source>Nesouhlasí identita záložního uzlu.</source>
        <translation>The fallback node's identity does not match.</translation>
    </message>
    <message>
        <source>Neplatná odpověď uzlu.</source>
        <translation>Invalid node reply.</translation>
    </message>
    <message>
        <source>Místní uzel není připojen.</source>
        <translation>The local node is not connected.</translation>
    </message>
    <message>
        <source>Peer má jinou síť, genesis nebo pravidla.</source>
        <translation>The peer has another network, genesis or rules.</translation>
    </message>
    <message>
        <source>Neplatná místní hlavička.</source>
        <translation>The local header is invalid.</translation>
    </message>
    <message>
        <source>Peer vrátil neplatnou hlavičku.</source>
        <translation>The peer returned an invalid header.</translation>
    </message>
    <message>
        <source>Místní VORN uzel požadavek neověřil.</source>
        <translation>The local VORN node did not verify the request.</translation>
    </message>
    <message>
        <source>Místní VORN uzel požadavek odmítl.</source>
        <translation>The local VORN node refused the request.</translation>
    </message>
</context>
<context>
    <name>VornNodeHost</name>
    <message>
        <source>Ověřený uzel je připravený ke spuštění.</source>
        <translation>The verified node is ready to start.</translation>
    </message>
    <message>
        <source>Vlastní VORN uzel ještě není nainstalovaný.</source>
        <translation>Your own VORN node is not installed yet.</translation>
    </message>
    <message>
        <source>Pro tento systém zatím není ověřený VORN uzel.</source>
        <translation>There is no verified VORN node for this system yet.</translation>
    </message>
    <message>
        <source>Uložený balík uzlu neprošel kontrolou. Stahuji ověřenou náhradu…</source>
        <translation>The stored node package failed its check. Downloading a verified replacement…</translation>
    </message>
    <message>
        <source>Instalace uzlu byla zastavena před aktivací.</source>
        <translation>The node installation was stopped before activation.</translation>
    </message>
    <message>
        <source>Vlastní uzel je vypnutý. Automatické spuštění uzlu je vypnuté.</source>
        <translation>Your own node is off. Starting the node automatically is off.</translation>
    </message>
    <message>
        <source>Automatické spuštění uzlu se nepodařilo uložit.</source>
        <translation>The node's automatic start could not be saved.</translation>
    </message>
    <message>
        <source>Zadej port 1024–65535 a nejvýše 16 adres uzlů.</source>
        <translation>Enter a port from 1024 to 65535 and at most 16 node addresses.</translation>
    </message>
    <message>
        <source>Každý uzel musí mít úplnou HTTP nebo HTTPS adresu bez hesla a fragmentu.</source>
        <translation>Every node needs a complete HTTP or HTTPS address without password and fragment.</translation>
    </message>
    <message>
        <source>Ulož 1 až 16 známých VORN peer adres.</source>
        <translation>Save 1 to 16 known VORN peer addresses.</translation>
    </message>
    <message>
        <source>Nastavení ostatních uzlů se nepodařilo uložit.</source>
        <translation>The settings of the other nodes could not be saved.</translation>
    </message>
    <message>
        <source>Vlastní uzel je ověřený a synchronizovaný. Peněženka používá místní spojení.</source>
        <translation>Your own node is verified and synchronised. The wallet uses the local connection.</translation>
    </message>
    <message>
        <source>Uzel se synchronizuje s ostatními VORN uzly…</source>
        <translation>The node is synchronising with other VORN nodes…</translation>
    </message>
    <message>
        <source>Adresář pro uzel nelze vytvořit.</source>
        <translation>The node's folder cannot be created.</translation>
    </message>
    <message>
        <source>Uzel právě instaluje jiná spuštěná peněženka.</source>
        <translation>Another running wallet is installing the node right now.</translation>
    </message>
    <message>
        <source>Hledám podepsané vydání VORN uzlu na GitHubu…</source>
        <translation>Looking for a signed VORN node release on GitHub…</translation>
    </message>
    <message>
        <source>Seznam uzlů z GitHubu se nepodařilo načíst. Stávající uzel zůstává zachován.</source>
        <translation>The node list from GitHub could not be loaded. The existing node is kept.</translation>
    </message>
    <message>
        <source>Dočasný adresář pro stažení nelze vytvořit.</source>
        <translation>A temporary download folder cannot be created.</translation>
    </message>
    <message>
        <source>Stahuji ověřený VORN uzel…</source>
        <translation>Downloading a verified VORN node…</translation>
    </message>
    <message>
        <source>Stažení uzlu není úplné nebo nesouhlasí podepsaný kontrolní součet.</source>
        <translation>The node download is incomplete or does not match the signed checksum.</translation>
    </message>
    <message>
        <source>Ověřený balík uzlu nelze uložit.</source>
        <translation>The verified node package cannot be saved.</translation>
    </message>
    <message>
        <source>Poškozený balík uzlu se nepodařilo bezpečně nahradit ověřenou kopií.</source>
        <translation>The damaged node package could not be replaced safely with a verified copy.</translation>
    </message>
    <message>
        <source>Balík uzlu nelze zkopírovat do instalačního adresáře.</source>
        <translation>The node package cannot be copied into the installation folder.</translation>
    </message>
    <message>
        <source>Ověřenou instalaci uzlu se nepodařilo dokončit.</source>
        <translation>The verified node installation could not be completed.</translation>
    </message>
    <message>
        <source>Podpis a kontrolní součet uzlu byly ověřeny.</source>
        <translation>The node's signature and checksum were verified.</translation>
    </message>
    <message>
        <source> Předchozí ověřená verze zůstává zachována.</source>
        <translation> The previous verified version is kept.</translation>
    </message>
    <message>
        <source>V systému chybí nástroj tar potřebný pro rozbalení ověřeného uzlu.</source>
        <translation>The system lacks the tar tool needed to unpack the verified node.</translation>
    </message>
    <message>
        <source>Kontroluji soubory uzlu a kompatibilitu systému…</source>
        <translation>Checking the node's files and the system's compatibility…</translation>
    </message>
    <message>
        <source>Pracovní adresář uzlu nelze vytvořit.</source>
        <translation>The node's working folder cannot be created.</translation>
    </message>
    <message>
        <source>Ověřený archiv uzlu nelze přečíst.</source>
        <translation>The verified node archive cannot be read.</translation>
    </message>
    <message>
        <source>Archiv uzlu obsahuje nepovolené cesty nebo odkazy.</source>
        <translation>The node archive contains forbidden paths or links.</translation>
    </message>
    <message>
        <source>Ověřený archiv uzlu se nepodařilo rozbalit.</source>
        <translation>The verified node archive could not be unpacked.</translation>
    </message>
    <message>
        <source>Rozbalený uzel obsahuje nepovolené soubory.</source>
        <translation>The unpacked node contains forbidden files.</translation>
    </message>
    <message>
        <source>Spustitelný soubor uzlu neodpovídá podepsanému vydání.</source>
        <translation>The node's executable does not match the signed release.</translation>
    </message>
    <message>
        <source>Stažený uzel tento systém nepodporuje. Peněženka zůstává dostupná.</source>
        <translation>The downloaded node does not support this system. The wallet stays available.</translation>
    </message>
    <message>
        <source>Datový adresář uzlu nelze vytvořit.</source>
        <translation>The node's data folder cannot be created.</translation>
    </message>
    <message>
        <source>Datový adresář není prázdný nebo jej nelze označit jako VORN mainnet.</source>
        <translation>The data folder is not empty or cannot be marked as VORN mainnet.</translation>
    </message>
    <message>
        <source>Datový adresář patří jiné síti. Nebyl změněn.</source>
        <translation>The data folder belongs to another network. It was not changed.</translation>
    </message>
    <message>
        <source>Volné místní porty uzlu nelze rezervovat.</source>
        <translation>Free local ports for the node cannot be reserved.</translation>
    </message>
    <message>
        <source>Spouštím vlastní VORN uzel…</source>
        <translation>Starting your own VORN node…</translation>
    </message>
    <message>
        <source>Uzel běží. Ověřuji VORN síť a místní spojení…</source>
        <translation>The node is running. Verifying the VORN network and the local connection…</translation>
    </message>
    <message>
        <source>Čekám na místní VORN uzel…</source>
        <translation>Waiting for the local VORN node…</translation>
    </message>
    <message>
        <source>Místní uzel hlásí jinou síť nebo pravidla. Platby přes něj jsou blokované.</source>
        <translation>The local node reports another network or rules. Payments through it are blocked.</translation>
    </message>
    <message>
        <source>Ověřenou aktivní verzi uzlu nelze uložit.</source>
        <translation>The verified active node version cannot be saved.</translation>
    </message>
    <message>
        <source>VORN síť ověřena. Synchronizuji úplná kola s ostatními uzly…</source>
        <translation>VORN network verified. Synchronising complete rounds with other nodes…</translation>
    </message>
    <message>
        <source>Genesis místního uzlu nesouhlasí s VORN mainnet. Uzel nebude použit.</source>
        <translation>The local node's genesis does not match VORN mainnet. The node will not be used.</translation>
    </message>
    <message>
        <source>Nové vydání uzlu se nepodařilo ověřit při spuštění.</source>
        <translation>The new node release could not be verified at start.</translation>
    </message>
    <message>
        <source>Vlastní uzel je vypnutý.</source>
        <translation>Your own node is off.</translation>
    </message>
    <message>
        <source>Uzel se nepodařilo spustit: %1</source>
        <translation>The node could not be started: %1</translation>
    </message>
    <message>
        <source>Uzel se přerušil. Za %1 s jej automaticky spustím znovu.</source>
        <translation>The node stopped. I will start it again automatically in %1 s.</translation>
    </message>
</context>
<context>
    <name>Confessional</name>
    <message>
        <source>Vstup do místnosti znovu.</source>
        <translation>Entering the room again.</translation>
    </message>
    <message>
        <source>Počkej chvíli před dalším pokusem.</source>
        <translation>Wait a moment before trying again.</translation>
    </message>
    <message>
        <source>Zpráva obsahuje odkaz nebo telefonní číslo.</source>
        <translation>The message contains a link or a phone number.</translation>
    </message>
    <message>
        <source>Zpráva musí mít 1 až 500 znaků.</source>
        <translation>A message must have 1 to 500 characters.</translation>
    </message>
    <message>
        <source>Se Diriderire se nepodařilo spojit.</source>
        <translation>Could not connect to Diriderira.</translation>
    </message>
    <message>
        <source>Zpráva byla nahlášena.</source>
        <translation>The message was reported.</translation>
    </message>
</context>
<context>
    <name>BooksPage</name>
    <message>
        <source>Hesla a slova se z formuláře smazala, když okno přestalo být aktivní. Zadej je znovu.</source>
        <translation>The passwords and words were cleared from the form when the window stopped being active. Enter them again.</translation>
    </message>
    <message>
        <source>Jakmile přepneš do jiného okna, hesla a slova se z formuláře smažou; po návratu je zadej znovu.</source>
        <translation>As soon as you switch to another window, the passwords and words are cleared from the form; enter them again when you come back.</translation>
    </message>
    <message>
        <source>Zadané údaje se při opakování neshodují.</source>
        <translation>The repeated entries do not match.</translation>
    </message>
    <message>
        <source>Vygenerovat nová Boží slova</source>
        <translation>Generate new God's Words</translation>
    </message>
    <message>
        <source>Použít vlastní slova</source>
        <translation>Use my own words</translation>
    </message>
    <message>
        <source>Obnovit z vlastních slov a souboru</source>
        <translation>Restore from my own words and file</translation>
    </message>
    <message>
        <source>Použít jinou 25slovnou frázi</source>
        <translation>Use another 25-word phrase</translation>
    </message>
    <message>
        <source>Vznikne nová adresa s náhodnými 25 slovy. Předchozí adresu a její mince najdeš v Přehledu.</source>
        <translation>A new address with 25 random words is created. You will find the previous address and its coins in the Overview.</translation>
    </message>
    <message>
        <source>Zvol vlastní slova v libovolném jazyce. Vznikne nová adresa. Pro obnovu si uschovej svá slova a šifrovaný soubor .vornkeys.</source>
        <translation>Choose your own words in any language. A new address is created. For recovery, keep your words and the encrypted .vornkeys file.</translation>
    </message>
    <message>
        <source>Vyber šifrovaný soubor .vornkeys a zadej vlastní slova, která jsi při jeho uložení použil.</source>
        <translation>Select the encrypted .vornkeys file and enter the words you chose when it was saved.</translation>
    </message>
    <message>
        <source>Zadej původních 25 slov ve stejném pořadí. Obnovená adresa se přidá do Přehledu.</source>
        <translation>Enter the original 25 words in the same order. The restored address is added to the Overview.</translation>
    </message>
    <message>
        <source>Vybrat šifrovanou zálohu</source>
        <translation>Choose encrypted backup</translation>
    </message>
    <message>
        <source>Zvolit místo pro šifrovanou zálohu</source>
        <translation>Choose where to save the encrypted backup</translation>
    </message>
    <message>
        <source>Záloha peněženky (*.vornkeys)</source>
        <translation>Wallet backup (*.vornkeys)</translation>
    </message>
    <message>
        <source>Původních 25 slov</source>
        <translation>The original 25 words</translation>
    </message>
    <message>
        <source>Moje vlastní slova</source>
        <translation>My own words</translation>
    </message>
    <message>
        <source>Zopakuj vlastní slova</source>
        <translation>Repeat your own words</translation>
    </message>
    <message>
        <source>Potvrď heslo peněženky</source>
        <translation>Confirm the wallet password</translation>
    </message>
    <message>
        <source>Nové heslo peněženky</source>
        <translation>New wallet password</translation>
    </message>
    <message>
        <source>Zopakuj nové heslo</source>
        <translation>Repeat the new password</translation>
    </message>
    <message>
        <source>Obnovit a vybrat peněženku</source>
        <translation>Restore and select wallet</translation>
    </message>
    <message>
        <source>Vytvořit a vybrat novou peněženku</source>
        <translation>Create and select a new wallet</translation>
    </message>
    <message>
        <source>Zpět</source>
        <translation>Back</translation>
    </message>
    <message>
        <source>Všechny soubory (*)</source>
        <translation>All files (*)</translation>
    </message>
    <message>
        <source>Záložní soubor je vybraný: %1</source>
        <translation>Backup file selected: %1</translation>
    </message>
</context>
<context>
    <name>Main</name>
    <message>
        <source>VORN Wallet · Kniha apoštola</source>
        <translation>VORN Wallet · The Apostle's Book</translation>
    </message>
    <message>
        <source>Přehled</source>
        <translation>Overview</translation>
    </message>
    <message>
        <source>Odeslat</source>
        <translation>Send</translation>
    </message>
    <message>
        <source>Přijmout</source>
        <translation>Receive</translation>
    </message>
    <message>
        <source>Historie</source>
        <translation>History</translation>
    </message>
    <message>
        <source>Boží slova</source>
        <translation>God's Words</translation>
    </message>
    <message>
        <source>Těžba</source>
        <translation>Mining</translation>
    </message>
    <message>
        <source>Bible</source>
        <translation>Bible</translation>
    </message>
    <message>
        <source>Nastavení</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>Staking</source>
        <translation>Staking</translation>
    </message>
    <message>
        <source>Zpovědnice</source>
        <translation>Confessional</translation>
    </message>
    <message>
        <source>Oltář</source>
        <translation>Altar</translation>
    </message>
    <message>
        <source>Reklamy</source>
        <translation>Advertisements</translation>
    </message>
    <message>
        <source>Vlastní uzel</source>
        <translation>Own node</translation>
    </message>
    <message>
        <source>Zůstatek a síť</source>
        <translation>Balance and network</translation>
    </message>
    <message>
        <source>Platby VORN</source>
        <translation>VORN payments</translation>
    </message>
    <message>
        <source>Příjem plateb</source>
        <translation>Receiving payments</translation>
    </message>
    <message>
        <source>Pohyb mincí</source>
        <translation>Coin movements</translation>
    </message>
    <message>
        <source>Obnovovací fráze peněženky</source>
        <translation>Wallet recovery phrase</translation>
    </message>
    <message>
        <source>Těžba na CPU</source>
        <translation>Mining on the processor</translation>
    </message>
    <message>
        <source>Biblia Orvanea</source>
        <translation>Biblia Orvanea</translation>
    </message>
    <message>
        <source>Jazyk a aktualizace</source>
        <translation>Language and updates</translation>
    </message>
    <message>
        <source>Vklady a výběry VORN</source>
        <translation>VORN deposits and withdrawals</translation>
    </message>
    <message>
        <source>Globální chat VORN</source>
        <translation>Global VORN chat</translation>
    </message>
    <message>
        <source>Satirické příspěvky v VORN</source>
        <translation>Satirical offerings in VORN</translation>
    </message>
    <message>
        <source>Nastavení příjmu reklam</source>
        <translation>Advertising preferences</translation>
    </message>
    <message>
        <source>Vlastní synchronizovaný blockchain</source>
        <translation>Your own synchronised blockchain</translation>
    </message>
    <message>
        <source>Peněženka</source>
        <translation>Wallet</translation>
    </message>
    <message>
        <source>Zavřít knihu</source>
        <translation>Close the book</translation>
    </message>
    <message>
        <source>Jazyk</source>
        <translation>Language</translation>
    </message>
    <message>
        <source>Skrýt lištu</source>
        <translation>Hide the toolbar</translation>
    </message>
    <message>
        <source>Zobrazit lištu</source>
        <translation>Show the toolbar</translation>
    </message>
    <message>
        <source>Kapitoly, nastavení a jazyk</source>
        <translation>Chapters, settings and language</translation>
    </message>
    <message>
        <source>Reklama</source>
        <translation>Advertisement</translation>
    </message>
    <message>
        <source>Otevřít</source>
        <translation>Open</translation>
    </message>
    <message>
        <source>Skrýt</source>
        <translation>Dismiss</translation>
    </message>
    <message>
        <source>Hashrate s tebou.</source>
        <translation>Hashrate be with you.</translation>
    </message>
    <message>
        <source>Kniha
apoštola</source>
        <translation>The Apostle's
Book</translation>
    </message>
    <message>
        <source>Otevřít peněženku</source>
        <translation>Open the wallet</translation>
    </message>
    <message>
        <source>Obsah</source>
        <translation>Contents</translation>
    </message>
    <message>
        <source>Peněženka je zamčená</source>
        <translation>The wallet is locked</translation>
    </message>
    <message>
        <source>Změna není uložená</source>
        <translation>A change is not saved</translation>
    </message>
    <message>
        <source>Když peněženku zavřeš teď, změna adresáře, která ještě není na disku, se zahodí.</source>
        <translation>If you close the wallet now, the address book change that is not yet on disk is dropped.</translation>
    </message>
    <message>
        <source>Když peněženku zavřeš teď, zahodí se, co se od posledního uložení změnilo; bloky, příjmy a platby se při příštím odemčení znovu načtou z blockchainu.</source>
        <translation>If you close the wallet now, what changed since the last save is dropped; blocks, received coins and payments are read again from the blockchain at the next unlock.</translation>
    </message>
    <message>
        <source>Když peněženku zamkneš teď, změna adresáře, která ještě není na disku, se zahodí.</source>
        <translation>If you lock the wallet now, the address book change that is not yet on disk is dropped.</translation>
    </message>
    <message>
        <source>Když peněženku zamkneš teď, zahodí se, co se od posledního uložení změnilo; bloky, příjmy a platby se při příštím odemčení znovu načtou z blockchainu.</source>
        <translation>If you lock the wallet now, what changed since the last save is dropped; blocks, received coins and payments are read again from the blockchain at the next unlock.</translation>
    </message>
    <message>
        <source>Zopakovat uložení</source>
        <translation>Retry saving</translation>
    </message>
    <message>
        <source>Uložení se zopakovalo a znovu se nepodařilo.</source>
        <translation>The save was retried and failed again.</translation>
    </message>
    <message>
        <source>Počkat</source>
        <translation>Wait</translation>
    </message>
    <message>
        <source>Zavřít a změnu zahodit</source>
        <translation>Close and drop the change</translation>
    </message>
    <message>
        <source>Zamknout a změnu zahodit</source>
        <translation>Lock and drop the change</translation>
    </message>
    <message>
        <source>Odemknout biometrií</source>
        <translation>Unlock with biometrics</translation>
    </message>
    <message>
        <source>Heslo peněženky</source>
        <translation>Wallet password</translation>
    </message>
    <message>
        <source>Odemknout heslem</source>
        <translation>Unlock with password</translation>
    </message>
</context>
<context>
    <name>NativePage</name>
    <message>
        <source>QR kód adresy</source>
        <translation>Address QR code</translation>
    </message>
    <message>
        <source>Najít jméno nebo adresu</source>
        <translation>Find a name or address</translation>
    </message>
    <message>
        <source>Kontakty jsou uložené v této peněžence.</source>
        <translation>Contacts are stored in this wallet.</translation>
    </message>
    <message>
        <source>Zopakovat uložení adresáře</source>
        <translation>Retry saving the address book</translation>
    </message>
    <message>
        <source>Možnosti kontaktu %1</source>
        <translation>Options for %1</translation>
    </message>
    <message>
        <source>Upravit</source>
        <translation>Edit</translation>
    </message>
    <message>
        <source>Smazat</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>Žádný odpovídající kontakt.</source>
        <translation>No matching contact.</translation>
    </message>
    <message>
        <source>Odstranit kontakt z adresáře?</source>
        <translation>Remove the contact from the address book?</translation>
    </message>
    <message>
        <source>Přidat známou adresu</source>
        <translation>Add a known address</translation>
    </message>
    <message>
        <source>Jméno příjemce</source>
        <translation>Recipient name</translation>
    </message>
    <message>
        <source>Celá adresa VORN</source>
        <translation>Complete VORN address</translation>
    </message>
    <message>
        <source>Uložit kontakt</source>
        <translation>Save contact</translation>
    </message>
    <message>
        <source>Zavřít úpravu kontaktu</source>
        <translation>Close contact editor</translation>
    </message>
    <message>
        <source>Datum: neověřeno</source>
        <translation>Date: unverified</translation>
    </message>
    <message>
        <source>Zopakovat doručení zpráv a zvuku</source>
        <translation>Retry delivery of messages and audio</translation>
    </message>
    <message>
        <source>Aktualizovat historii</source>
        <translation>Refresh history</translation>
    </message>
    <message>
        <source>Hledat adresu, TXID, částku nebo poznámku</source>
        <translation>Search address, TXID, amount or note</translation>
    </message>
    <message>
        <source>Všechny platby</source>
        <translation>All payments</translation>
    </message>
    <message>
        <source>Příchozí</source>
        <translation>Incoming</translation>
    </message>
    <message>
        <source>Odchozí</source>
        <translation>Outgoing</translation>
    </message>
    <message>
        <source>Čekající a neúspěšné</source>
        <translation>Pending and failed</translation>
    </message>
    <message>
        <source>Záznamů: %1 z %2</source>
        <translation>Records: %1 of %2</translation>
    </message>
    <message>
        <source>Kniha zatím neobsahuje žádnou platbu.</source>
        <translation>The book has no payments yet.</translation>
    </message>
    <message>
        <source>Žádná odpovídající platba.</source>
        <translation>No matching payment.</translation>
    </message>
    <message>
        <source>Platba selhala</source>
        <translation>Payment failed</translation>
    </message>
    <message>
        <source>Blok %1</source>
        <translation>Block %1</translation>
    </message>
    <message>
        <source>Čeká v síti</source>
        <translation>Pending on the network</translation>
    </message>
    <message>
        <source>Potvrzení: neověřeno</source>
        <translation>Confirmations: unverified</translation>
    </message>
    <message>
        <source>Potvrzení: neověřeno (poslední načtený stav: %1)</source>
        <translation>Confirmations: unverified (last loaded status: %1)</translation>
    </message>
    <message>
        <source>Potvrzení: %1</source>
        <translation>Confirmations: %1</translation>
    </message>
    <message>
        <source>Z vlastního účtu</source>
        <translation>From own account</translation>
    </message>
    <message>
        <source>Těžební odměna</source>
        <translation>Mining reward</translation>
    </message>
    <message>
        <source>Odesílatel skrytý</source>
        <translation>Sender hidden</translation>
    </message>
    <message>
        <source>Zdroj neznámý</source>
        <translation>Source unavailable</translation>
    </message>
    <message numerus="yes">
        <source>%n příjemců</source>
        <translation>
            <numerusform>%n recipient</numerusform>
            <numerusform>%n recipients</numerusform>
        </translation>
    </message>
    <message>
        <source>Příjemce neznámý</source>
        <translation>Recipient unavailable</translation>
    </message>
    <message>
        <source>Skrýt detail platby</source>
        <translation>Hide payment details</translation>
    </message>
    <message>
        <source>Detail platby</source>
        <translation>Payment details</translation>
    </message>
    <message>
        <source>Zobrazit dalších 30 plateb</source>
        <translation>Show 30 more payments</translation>
    </message>
    <message>
        <source>Odesílatel</source>
        <translation>Sender</translation>
    </message>
    <message>
        <source>Z účtu (adresa účtu)</source>
        <translation>From account (account address)</translation>
    </message>
    <message>
        <source>Odměna protokolu, bez odesílající peněženky.</source>
        <translation>Protocol reward, without a sending wallet.</translation>
    </message>
    <message>
        <source>Veřejná adresa odesílatele není ve stealth transakci dostupná.</source>
        <translation>The sender's public address is not available in a stealth transaction.</translation>
    </message>
    <message>
        <source>Zdrojová adresa se v místním záznamu nezachovala.</source>
        <translation>The source address was not kept in the local record.</translation>
    </message>
    <message>
        <source>Zkopírovat zdrojovou adresu</source>
        <translation>Copy source address</translation>
    </message>
    <message>
        <source>Na vlastní přijímací adresu</source>
        <translation>To own receiving address</translation>
    </message>
    <message>
        <source>Příjemci</source>
        <translation>Recipients</translation>
    </message>
    <message>
        <source>Adresa příjemce není v místní historii dostupná. Nelze ji odvodit z blockchainu.</source>
        <translation>The recipient address is not available in the local history. It cannot be derived from the blockchain.</translation>
    </message>
    <message>
        <source>Příjemce z dříve uloženého místního záznamu.</source>
        <translation>Recipient from a previously saved local record.</translation>
    </message>
    <message>
        <source>Zkopírovat adresu</source>
        <translation>Copy address</translation>
    </message>
    <message>
        <source>Síťový poplatek · %1 VORN</source>
        <translation>Network fee · %1 VORN</translation>
    </message>
    <message numerus="yes">
        <source>Do běžného odemčení zbývá %n bloků</source>
        <translation>
            <numerusform>%n block left until the normal unlock</numerusform>
            <numerusform>%n blocks left until the normal unlock</numerusform>
        </translation>
    </message>
    <message>
        <source>Platba má další omezení odemčení.</source>
        <translation>The payment has a further unlock restriction.</translation>
    </message>
    <message>
        <source>Uzel hlásí možný dvojí výdaj. Platba není bezpečně potvrzena.</source>
        <translation>The node reports a possible double spend. The payment is not safely confirmed.</translation>
    </message>
    <message>
        <source>Variabilní symbol · %1</source>
        <translation>Variable symbol · %1</translation>
    </message>
    <message>
        <source>Místní poznámka: %1</source>
        <translation>Local note: %1</translation>
    </message>
    <message>
        <source>Zkopírovat TXID</source>
        <translation>Copy TXID</translation>
    </message>
    <message>
        <source>Otevřít zprávu / zvuk</source>
        <translation>Open message / audio</translation>
    </message>
    <message>
        <source>Zjišťuji stav synchronizace…</source>
        <translation>Checking synchronisation…</translation>
    </message>
    <message>
        <source>Ověřuji zůstatek peněženky…</source>
        <translation>Verifying wallet balance…</translation>
    </message>
    <message numerus="yes">
        <source>Synchronizace · %1 % · Zbývá %n bloků</source>
        <translation>
            <numerusform>Synchronisation · %1 % · %n block left</numerusform>
            <numerusform>Synchronisation · %1 % · %n blocks left</numerusform>
        </translation>
    </message>
    <message>
        <source>Nativní VORN · hlavní síť</source>
        <translation>Native VORN · main network</translation>
    </message>
    <message>
        <source>Odemkni svou peněženku heslem.</source>
        <translation>Unlock your wallet with your password.</translation>
    </message>
    <message>
        <source>Opiš Boží slova ve stejném pořadí a zvol heslo pro toto zařízení.</source>
        <translation>Copy God's Words in the same order and choose a password for this device.</translation>
    </message>
    <message>
        <source>Založ si peněženku nebo ji obnov ze svých Božích slov.</source>
        <translation>Create a wallet or restore it from your God's Words.</translation>
    </message>
    <message>
        <source>Obnovovací fráze v původním pořadí</source>
        <translation>Recovery phrase in its original order</translation>
    </message>
    <message>
        <source>Heslo peněženky</source>
        <translation>Wallet password</translation>
    </message>
    <message>
        <source>Zopakuj heslo</source>
        <translation>Repeat password</translation>
    </message>
    <message>
        <source>Odemknout peněženku</source>
        <translation>Unlock wallet</translation>
    </message>
    <message>
        <source>Obnovit peněženku</source>
        <translation>Restore wallet</translation>
    </message>
    <message>
        <source>Vytvořit peněženku</source>
        <translation>Create wallet</translation>
    </message>
    <message>
        <source>Založit novou peněženku</source>
        <translation>Create a new wallet</translation>
    </message>
    <message>
        <source>Obnovit z Božích slov</source>
        <translation>Restore from God's Words</translation>
    </message>
    <message>
        <source>Moje peněženky</source>
        <translation>My wallets</translation>
    </message>
    <message>
        <source>Vybraná peněženka</source>
        <translation>Selected wallet</translation>
    </message>
    <message>
        <source>Otevřít peněženku</source>
        <translation>Open the wallet</translation>
    </message>
    <message>
        <source>Přidat nebo obnovit peněženku</source>
        <translation>Add or restore a wallet</translation>
    </message>
    <message>
        <source>Rozpracovanou stakingovou transakci najdeš v kapitole Staking.</source>
        <translation>You will find the staking transaction in progress in the Staking chapter.</translation>
    </message>
    <message>
        <source>Zamknout peněženku</source>
        <translation>Lock wallet</translation>
    </message>
    <message>
        <source>Zůstatek</source>
        <translation>Balance</translation>
    </message>
    <message>
        <source>Neověřený zůstatek</source>
        <translation>Unverified balance</translation>
    </message>
    <message>
        <source>K odeslání · %1 VORN</source>
        <translation>Available to send · %1 VORN</translation>
    </message>
    <message>
        <source>Bloky peněženky / sítě: %1 / %2</source>
        <translation>Wallet / network blocks: %1 / %2</translation>
    </message>
    <message>
        <source>Mana · potvrzená, čeká na dozrání · %1 VORN</source>
        <translation>Mana · confirmed, awaiting maturity · %1 VORN</translation>
    </message>
    <message>
        <source>Mana · dostupná · %1 VORN</source>
        <translation>Mana · available · %1 VORN</translation>
    </message>
    <message numerus="yes">
        <source>Farnost · %1
Čeká na potvrzení · %n dokladů
Karma · %2   Aura · %3/7
Strážce brány · %4
Dostupný příděl · %5 VORN</source>
        <translation>
            <numerusform>Parish · %1
Awaiting confirmation · %n receipt
Karma · %2   Aura · %3/7
Gatekeeper · %4
Available allotment · %5 VORN</numerusform>
            <numerusform>Parish · %1
Awaiting confirmation · %n receipts
Karma · %2   Aura · %3/7
Gatekeeper · %4
Available allotment · %5 VORN</numerusform>
        </translation>
    </message>
    <message>
        <source>Načíst záznam farnosti</source>
        <translation>Load parish record</translation>
    </message>
    <message>
        <source>Synchronizovat peněženku</source>
        <translation>Synchronise wallet</translation>
    </message>
    <message>
        <source>Opravit historii peněženky</source>
        <translation>Repair wallet history</translation>
    </message>
    <message>
        <source>Záznam farnosti VORN</source>
        <translation>VORN parish record</translation>
    </message>
    <message>
        <source>Znovu načte historii blockchainu bez změny adresy a klíčů. Neodešle žádné mince.</source>
        <translation>Reloads the blockchain history without changing the address or keys. Sends no coins.</translation>
    </message>
    <message>
        <source>Tuto adresu můžeš dát plátci nebo zadat mineru pro výplatu z poolu.</source>
        <translation>You can give this address to a payer or enter it in a miner for pool payouts.</translation>
    </message>
    <message>
        <source>Zkopírovat příjmovou adresu</source>
        <translation>Copy receiving address</translation>
    </message>
    <message>
        <source>Ověřit příjem zpráv a zvuku k platbám</source>
        <translation>Check reception of payment messages and audio</translation>
    </message>
    <message>
        <source>Variabilní symbol (nepovinný)</source>
        <translation>Variable symbol (optional)</translation>
    </message>
    <message>
        <source>Vytvořit adresu s VS</source>
        <translation>Create address with variable symbol</translation>
    </message>
    <message>
        <source>Kopírovat adresu s VS</source>
        <translation>Copy address with variable symbol</translation>
    </message>
    <message>
        <source>Zobrazit veřejný doklad</source>
        <translation>Show public proof</translation>
    </message>
    <message>
        <source>Potvrdit vlastnictví adresy pro genesis</source>
        <translation>Prove address ownership for genesis</translation>
    </message>
    <message>
        <source>Přihlášení těžaře k poolu</source>
        <translation>Miner pool login</translation>
    </message>
    <message>
        <source>Podpisová výzva farnosti RandomX</source>
        <translation>RandomX parish signing challenge</translation>
    </message>
    <message>
        <source>Podepsat přihlášení těžaře</source>
        <translation>Sign miner login</translation>
    </message>
    <message>
        <source>Podpis přihlášení</source>
        <translation>Login signature</translation>
    </message>
    <message>
        <source>Podepsáno a ověřeno v peněžence</source>
        <translation>Signed and verified in the wallet</translation>
    </message>
    <message>
        <source>Doklad o vlastnictví adresy</source>
        <translation>Address ownership proof</translation>
    </message>
    <message>
        <source>Podepisuješ zakladatelskou adresu tohoto kandidáta genesis.</source>
        <translation>You are signing the founder address of this genesis candidate.</translation>
    </message>
    <message>
        <source>Podepisuješ svou aktuální adresu. Zakladatelský výstup tohoto kandidáta patří jiné adrese.</source>
        <translation>You are signing your current address. This candidate's founder output belongs to another address.</translation>
    </message>
    <message>
        <source>Skrýt podepisovanou výzvu</source>
        <translation>Hide the signed challenge</translation>
    </message>
    <message>
        <source>Zobrazit podepisovanou výzvu</source>
        <translation>Show the signed challenge</translation>
    </message>
    <message>
        <source>Podepisuji a ověřuji…</source>
        <translation>Signing and verifying…</translation>
    </message>
    <message>
        <source>Podepsat vlastnictví adresy</source>
        <translation>Sign address ownership</translation>
    </message>
    <message>
        <source>Zadej heslo k otevřené peněžence.</source>
        <translation>Enter the password of the open wallet.</translation>
    </message>
    <message>
        <source>Tento veřejný JSON můžeš předat k ověření.</source>
        <translation>You can hand over this public JSON for verification.</translation>
    </message>
    <message>
        <source>Uložit JSON do souboru</source>
        <translation>Save JSON to a file</translation>
    </message>
    <message>
        <source>Zkopírovat JSON</source>
        <translation>Copy JSON</translation>
    </message>
    <message>
        <source>Veřejný JSON je ve schránce.</source>
        <translation>The public JSON is on the clipboard.</translation>
    </message>
    <message>
        <source>Soubor s veřejným JSON je uložený.</source>
        <translation>The file with the public JSON is saved.</translation>
    </message>
    <message>
        <source>Kopírování se nepodařilo ověřit. Doklad můžeš uložit do souboru.</source>
        <translation>Copying could not be verified. You can save the proof to a file.</translation>
    </message>
    <message>
        <source>Soubor se nepodařilo uložit. Vyber jiné umístění.</source>
        <translation>The file could not be saved. Choose another location.</translation>
    </message>
    <message>
        <source>Veřejný JSON</source>
        <translation>Public JSON</translation>
    </message>
    <message>
        <source>Zpět na příjem</source>
        <translation>Back to receiving</translation>
    </message>
    <message>
        <source>Jedna platba</source>
        <translation>Single payment</translation>
    </message>
    <message>
        <source>Hromadná platba</source>
        <translation>Batch payment</translation>
    </message>
    <message>
        <source>Na každý řádek vlož adresu;částku nebo CSV adresa,částka. Použij 2 až 100 různých adres bez VS.</source>
        <translation>Put address;amount or CSV address,amount on each line. Use 2 to 100 different addresses without a variable symbol.</translation>
    </message>
    <message>
        <source>Adresy a částky hromadné platby</source>
        <translation>Addresses and amounts of the batch payment</translation>
    </message>
    <message>
        <source>Zkontrolovat hromadnou platbu</source>
        <translation>Review batch payment</translation>
    </message>
    <message>
        <source>Nativní adresa příjemce</source>
        <translation>Recipient's native address</translation>
    </message>
    <message>
        <source>Načíst adresu z obrázku QR kódu</source>
        <translation>Read address from a QR code image</translation>
    </message>
    <message>
        <source>Ověřit adresu (checksum)</source>
        <translation>Verify address (checksum)</translation>
    </message>
    <message>
        <source>Adresa VORN je platná. Ověř, že patří správnému příjemci.</source>
        <translation>The VORN address is valid. Check that it belongs to the right recipient.</translation>
    </message>
    <message>
        <source>Ověřuji adresu…</source>
        <translation>Verifying address…</translation>
    </message>
    <message>
        <source>Adresu se nepodařilo ověřit.</source>
        <translation>The address could not be verified.</translation>
    </message>
    <message>
        <source>Neplatná adresa nebo nesprávná síť.</source>
        <translation>Invalid address or wrong network.</translation>
    </message>
    <message>
        <source>QR kód příjemce</source>
        <translation>Recipient QR code</translation>
    </message>
    <message>
        <source>Adresář příjemců</source>
        <translation>Recipient address book</translation>
    </message>
    <message>
        <source>Částka v VORN</source>
        <translation>Amount in VORN</translation>
    </message>
    <message>
        <source>Zpráva pro příjemce (nepovinná)</source>
        <translation>Message to the recipient (optional)</translation>
    </message>
    <message>
        <source>Zpráva se příjemci doručí šifrovaně k této platbě.</source>
        <translation>The message reaches the recipient encrypted with this payment.</translation>
    </message>
    <message>
        <source>Zpráva pro příjemce</source>
        <translation>Message to the recipient</translation>
    </message>
    <message>
        <source>Nejvýše 4096 bajtů v UTF-8. Příjemce potřebuje peněženku s podporou zpráv.</source>
        <translation>At most 4096 bytes of UTF-8. The recipient needs a wallet that supports messages.</translation>
    </message>
    <message>
        <source>Ukončit nahrávání</source>
        <translation>Stop recording</translation>
    </message>
    <message>
        <source>Nahrát zvuk k platbě</source>
        <translation>Record audio for the payment</translation>
    </message>
    <message>
        <source>Zvuk: nejvýše 30 sekund. Mikrofon 256 kB, MP3 512 kB.</source>
        <translation>Audio: at most 30 seconds. Microphone 256 kB, MP3 512 kB.</translation>
    </message>
    <message>
        <source>Přiložit MP3</source>
        <translation>Attach MP3</translation>
    </message>
    <message>
        <source>Přehrát nahrávku</source>
        <translation>Play recording</translation>
    </message>
    <message>
        <source>Odebrat</source>
        <translation>Remove</translation>
    </message>
    <message>
        <source>Zkontrolovat platbu</source>
        <translation>Review payment</translation>
    </message>
    <message>
        <source>Připravit převod Genesis</source>
        <translation>Prepare genesis conversion</translation>
    </message>
    <message>
        <source>Genesis: převod na vlastní adresu, nikoliv příjemci původní platby. Po potvrzení a odemčení nových výstupů znovu připrav původní platbu.</source>
        <translation>Genesis: a conversion to your own address, not to the recipient of the original payment. Once the new outputs are confirmed and unlocked, prepare the original payment again.</translation>
    </message>
    <message numerus="yes">
        <source>%n příjemců · 1 transakce
Celkem · %1 VORN
Síťový poplatek · %2 VORN</source>
        <translation>
            <numerusform>%n recipient · 1 transaction
Total · %1 VORN
Network fee · %2 VORN</numerusform>
            <numerusform>%n recipients · 1 transaction
Total · %1 VORN
Network fee · %2 VORN</numerusform>
        </translation>
    </message>
    <message>
        <source>Příjemce
%1

Částka · %2 VORN
Síťový poplatek · %3 VORN</source>
        <translation>Recipient
%1

Amount · %2 VORN
Network fee · %3 VORN</translation>
    </message>
    <message>
        <source>Odesílám část %1 z %2.</source>
        <translation>Sending part %1 of %2.</translation>
    </message>
    <message numerus="yes">
        <source>Platba se odešle jako %n transakcí. Částka i poplatek výše jsou součtem všech částí.</source>
        <translation>
            <numerusform>The payment is sent as %n transaction. The amount and fee above are the sums of all parts.</numerusform>
            <numerusform>The payment is sent as %n transactions. The amount and fee above are the sums of all parts.</numerusform>
        </translation>
    </message>
    <message>
        <source>Součástí platby je šifrovaná zvuková příloha.</source>
        <translation>The payment includes an encrypted audio attachment.</translation>
    </message>
    <message>
        <source>Součástí platby je šifrovaná zpráva pro příjemce.</source>
        <translation>The payment includes an encrypted message to the recipient.</translation>
    </message>
    <message>
        <source>ID rozpracované transakce
%1</source>
        <translation>ID of the transaction in progress
%1</translation>
    </message>
    <message>
        <source>Zkopírovat ID transakce</source>
        <translation>Copy transaction ID</translation>
    </message>
    <message>
        <source>Ověřit stav platby</source>
        <translation>Check payment status</translation>
    </message>
    <message>
        <source>Ověřit převod Genesis v síti</source>
        <translation>Check the genesis conversion on the network</translation>
    </message>
    <message>
        <source>Zopakovat předání této platby</source>
        <translation>Retry relaying this payment</translation>
    </message>
    <message>
        <source>Platbu půjde zkontrolovat a odeslat, až se peněženka uloží.</source>
        <translation>The payment can be reviewed and sent once the wallet is saved.</translation>
    </message>
    <message>
        <source>Zopakovat uložení peněženky</source>
        <translation>Retry saving the wallet</translation>
    </message>
    <message>
        <source>Potvrdit převod Genesis na vlastní adresu</source>
        <translation>Confirm the genesis conversion to your own address</translation>
    </message>
    <message>
        <source>Potvrdit a odeslat</source>
        <translation>Confirm and send</translation>
    </message>
    <message>
        <source>Upravit platbu</source>
        <translation>Edit payment</translation>
    </message>
    <message>
        <source>Uložení se zopakovalo a znovu se nepodařilo.</source>
        <translation>The save was retried and failed again.</translation>
    </message>
    <message>
        <source>Zpět k Oltáři</source>
        <translation>Back to the Altar</translation>
    </message>
    <message>
        <source>ID poslední odeslané transakce
%1</source>
        <translation>ID of the last sent transaction
%1</translation>
    </message>
    <message>
        <source>Vyber MP3 k platbě</source>
        <translation>Choose an MP3 for the payment</translation>
    </message>
    <message>
        <source>Obrázky (*.png *.jpg *.jpeg *.bmp *.webp)</source>
        <translation>Images (*.png *.jpg *.jpeg *.bmp *.webp)</translation>
    </message>
    <message>
        <source>Zpráva k platbě</source>
        <translation>Payment message</translation>
    </message>
    <message>
        <source>Zpráva příjemci</source>
        <translation>Message to the recipient</translation>
    </message>
    <message>
        <source>Tato peněženka používá tvá vlastní slova a šifrovaný soubor .vornkeys. Pro obnovu potřebuješ obojí.</source>
        <translation>This wallet uses your own words and an encrypted .vornkeys file. You need both to restore it.</translation>
    </message>
    <message>
        <source>Boží slova jsou obnovovací fráze tvé peněženky. Kdo je zná, může utratit její mince. Opiš si je v uvedeném pořadí.</source>
        <translation>God's Words are your wallet's recovery phrase. Anyone who knows them can spend its coins. Write them down in the order shown.</translation>
    </message>
    <message>
        <source>Ani farář je po tobě chtít nebude.</source>
        <translation>Not even the priest will ask you for them.</translation>
    </message>
    <message>
        <source>Pro zobrazení znovu zadej heslo</source>
        <translation>Enter your password again to show them</translation>
    </message>
    <message>
        <source>Zobrazit Boží slova</source>
        <translation>Show God's Words</translation>
    </message>
    <message>
        <source>Zobrazit nativních 25 slov</source>
        <translation>Show the native 25 words</translation>
    </message>
    <message>
        <source>Skrýt Boží slova</source>
        <translation>Hide God's Words</translation>
    </message>
    <message>
        <source>Slova se sama skryjí po 30 sekundách.</source>
        <translation>The words hide themselves after 30 seconds.</translation>
    </message>
    <message>
        <source>Adresa1;1,5
Adresa2;2,75</source>
        <translation>Address1;1.5
Address2;2.75</translation>
    </message>
    <message>
        <source>Soubor se nepodařilo uložit: vybraná složka neexistuje. Vyber jiné umístění.</source>
        <translation>The file could not be saved: the chosen folder does not exist. Choose another location.</translation>
    </message>
    <message>
        <source>Soubor se nepodařilo uložit: do vybrané složky nelze zapisovat (chybí oprávnění). Vyber jiné umístění.</source>
        <translation>The file could not be saved: the chosen folder cannot be written to (no permission). Choose another location.</translation>
    </message>
    <message>
        <source>Soubor se nepodařilo uložit: ve vybrané složce není dost volného místa. Uvolni místo nebo vyber jiné umístění.</source>
        <translation>The file could not be saved: there is not enough free space in the chosen folder. Free some space or choose another location.</translation>
    </message>
    <message>
        <source>Soubor se nepodařilo uložit: doklad se ukládá do souboru s příponou .json. Vyber jiný název.</source>
        <translation>The file could not be saved: the proof is saved to a file with the suffix .json. Choose another name.</translation>
    </message>
    <message>
        <source>Soubor se nepodařilo uložit: souborový systém vybrané složky nepřijímá některý znak jeho názvu. Vyber jiný název nebo jiné umístění.</source>
        <translation>The file could not be saved: the chosen folder's file system does not take a character of its name. Choose another name or another location.</translation>
    </message>
</context>
<context>
    <name>NativeWallet</name>
    <message>
        <source>Jádro VORN požadavek nedokončilo. Zkontroluj spojení a zkus to znovu.</source>
        <translation>The VORN engine did not complete the request. Check the connection and try again.</translation>
    </message>
    <message>
        <source>Místní jádro VORN není dostupné.</source>
        <translation>The local VORN engine is not available.</translation>
    </message>
    <message>
        <source>Místní spojení se nepodařilo otevřít.</source>
        <translation>The local connection could not be opened.</translation>
    </message>
    <message>
        <source>Soukromou relaci nelze vytvořit.</source>
        <translation>A private session cannot be created.</translation>
    </message>
    <message>
        <source>Místní jádro VORN se nepodařilo spustit.</source>
        <translation>The local VORN engine could not be started.</translation>
    </message>
    <message>
        <source>Pro novou peněženku zadej heslo alespoň o osmi znacích.</source>
        <translation>For a new wallet, enter a password of at least eight characters.</translation>
    </message>
    <message>
        <source>V tomto zařízení už je uložená nativní peněženka.</source>
        <translation>A native wallet is already stored on this device.</translation>
    </message>
    <message>
        <source>Otevírám místní peněženku…</source>
        <translation>Opening the local wallet…</translation>
    </message>
    <message>
        <source>Peněženku se nepodařilo odemknout. Zkontroluj heslo.</source>
        <translation>The wallet could not be unlocked. Check the password.</translation>
    </message>
    <message>
        <source>Peněženku má otevřenou jiný program. Ukonči ho a zkus to znovu.</source>
        <translation>Another program has the wallet open. Close it and try again.</translation>
    </message>
    <message>
        <source>Peněženku se nepodařilo vytvořit. Při obnově ověř všechna slova i jejich pořadí.</source>
        <translation>The wallet could not be created. When restoring, check every word and their order.</translation>
    </message>
    <message>
        <source>Jádro nevrátilo příjmovou adresu.</source>
        <translation>The engine returned no receiving address.</translation>
    </message>
    <message>
        <source>Záznam rozpracované platby nelze načíst.</source>
        <translation>The record of the payment in progress cannot be loaded.</translation>
    </message>
    <message>
        <source>Záznam rozpracované platby nelze ověřit.</source>
        <translation>The record of the payment in progress cannot be verified.</translation>
    </message>
    <message>
        <source>Peněženka je odemčená.</source>
        <translation>The wallet is unlocked.</translation>
    </message>
    <message>
        <source>Místní jádro peněženky se ukončilo. Peněženku můžeš znovu odemknout.</source>
        <translation>The local wallet engine has stopped. You can unlock the wallet again.</translation>
    </message>
    <message>
        <source>Kniha je zavřená. Peněženka je zamčená.</source>
        <translation>The book is closed. The wallet is locked.</translation>
    </message>
    <message>
        <source>Peněženku nelze otevřít: ve složce peněženky není dost volného místa. Uvolni místo na disku a zkus to znovu.</source>
        <translation>The wallet cannot be opened: there is not enough free space in the wallet folder. Free some disk space and try again.</translation>
    </message>
    <message>
        <source>Peněženku nelze otevřít: do složky peněženky nelze zapisovat (chybí oprávnění). Povol zápis a zkus to znovu.</source>
        <translation>The wallet cannot be opened: the wallet folder cannot be written to (no permission). Allow writing and try again.</translation>
    </message>
    <message>
        <source>Novou peněženku se nepodařilo uložit: ve složce peněženky není dost volného místa. Uvolni místo na disku a zkus to znovu.</source>
        <translation>The new wallet could not be saved: there is not enough free space in the wallet folder. Free some disk space and try again.</translation>
    </message>
    <message>
        <source>Novou peněženku se nepodařilo uložit: do složky peněženky nelze zapisovat (chybí oprávnění). Povol zápis a zkus to znovu.</source>
        <translation>The new wallet could not be saved: the wallet folder cannot be written to (no permission). Allow writing and try again.</translation>
    </message>
    <message>
        <source>Peněženka je zamčená bez posledního uložení. Co se od posledního uložení změnilo, se neuložilo (adresář, záznamy příjemců); bloky, příjmy a platby z té doby peněženka při příštím odemčení znovu načte z blockchainu.</source>
        <translation>The wallet is locked without its last save. What changed since the last save was not kept (address book, recipient records); the wallet reads the blocks, received coins and payments of that time again from the blockchain at the next unlock.</translation>
    </message>
    <message>
        <source>Změna v adresáři čeká na uložení. Použij Zopakovat uložení adresáře.</source>
        <translation>An address book change is waiting to be saved. Use Retry saving the address book.</translation>
    </message>
    <message>
        <source>Adresář se nepodařilo ověřit. Zkus ho znovu načíst.</source>
        <translation>The address book could not be verified. Try loading it again.</translation>
    </message>
    <message>
        <source>Adresář se nepodařilo načíst. Uložené kontakty zůstávají v peněžence.</source>
        <translation>The address book could not be loaded. Saved contacts remain in the wallet.</translation>
    </message>
    <message>
        <source>Nejprve zopakuj uložení předchozí změny adresáře.</source>
        <translation>First retry saving the previous address book change.</translation>
    </message>
    <message>
        <source>Zadej jméno do 80 znaků a celou adresu VORN.</source>
        <translation>Enter a name of up to 80 characters and a complete VORN address.</translation>
    </message>
    <message>
        <source>Tato adresa už je v adresáři. Uprav existující kontakt.</source>
        <translation>This address is already in the address book. Edit the existing contact.</translation>
    </message>
    <message>
        <source>Kontakt se změnil. Znovu načti adresář.</source>
        <translation>The contact has changed. Reload the address book.</translation>
    </message>
    <message>
        <source>Ověřuji adresu příjemce…</source>
        <translation>Verifying the recipient's address…</translation>
    </message>
    <message>
        <source>Kontakt se nepodařilo uložit. Zkontroluj adresu a zkus to znovu.</source>
        <translation>The contact could not be saved. Check the address and try again.</translation>
    </message>
    <message>
        <source>Kontakt je uložený.</source>
        <translation>The contact is saved.</translation>
    </message>
    <message>
        <source>Kontakt je odstraněný.</source>
        <translation>The contact is removed.</translation>
    </message>
    <message>
        <source>Kontakt se nepodařilo odstranit.</source>
        <translation>The contact could not be removed.</translation>
    </message>
    <message>
        <source>Ukládám změnu adresáře…</source>
        <translation>Saving the address book change…</translation>
    </message>
    <message>
        <source>Změna ještě není potvrzená na disku. Nezavírej peněženku a použij Zopakovat uložení adresáře.</source>
        <translation>The change is not yet confirmed on disk. Do not close the wallet and use Retry saving the address book.</translation>
    </message>
    <message>
        <source>Nejprve vyřeš rozpracovanou platbu.</source>
        <translation>Resolve the payment in progress first.</translation>
    </message>
    <message>
        <source>Opravuji historii peněženky…</source>
        <translation>Repairing the wallet history…</translation>
    </message>
    <message>
        <source>Historie byla znovu načtena. Ověřuji zůstatek.</source>
        <translation>The history was reloaded. Verifying the balance.</translation>
    </message>
    <message>
        <source>Opravenou historii nelze uložit.</source>
        <translation>The repaired history cannot be saved.</translation>
    </message>
    <message>
        <source>Oprava historie selhala.</source>
        <translation>Repairing the history failed.</translation>
    </message>
    <message>
        <source>Před opravou se nepodařilo uložit peněženku.</source>
        <translation>The wallet could not be saved before the repair.</translation>
    </message>
    <message>
        <source>Původní výstup Genesis nelze ověřit.</source>
        <translation>The original Genesis output cannot be verified.</translation>
    </message>
    <message>
        <source>Původní výstup Genesis nebyl nalezen. Záznam zůstává zachován.</source>
        <translation>The original Genesis output was not found. The record is kept.</translation>
    </message>
    <message>
        <source>Stav Genesis v blockchainu nelze ověřit.</source>
        <translation>The Genesis state in the blockchain cannot be verified.</translation>
    </message>
    <message>
        <source>Načítám potvrzenou Genesis transakci…</source>
        <translation>Loading the confirmed Genesis transaction…</translation>
    </message>
    <message>
        <source>Potvrzenou Genesis transakci nelze bezpečně ověřit.</source>
        <translation>The confirmed Genesis transaction cannot be verified safely.</translation>
    </message>
    <message>
        <source>Jádro zatím neověřilo vlastnictví převedených Genesis mincí.</source>
        <translation>The engine has not yet verified ownership of the converted Genesis coins.</translation>
    </message>
    <message>
        <source>Genesis transakce byla ověřena a načtena. Ověřuji zůstatek.</source>
        <translation>The Genesis transaction was verified and loaded. Verifying the balance.</translation>
    </message>
    <message>
        <source>Před opravou se nepodařilo zálohovat historii peněženky.</source>
        <translation>The wallet history could not be backed up before the repair.</translation>
    </message>
    <message>
        <source>Opravenou historii nelze ověřit.</source>
        <translation>The repaired history cannot be verified.</translation>
    </message>
    <message>
        <source>Přímé načtení Genesis selhalo.</source>
        <translation>Loading Genesis directly failed.</translation>
    </message>
    <message>
        <source>Nejprve dokonči synchronizaci peněženky.</source>
        <translation>Finish synchronising the wallet first.</translation>
    </message>
    <message>
        <source>Ověřuji původní výstup Genesis…</source>
        <translation>Checking the original Genesis output…</translation>
    </message>
    <message>
        <source>Výstup Genesis není možné bezpečně převést.</source>
        <translation>The Genesis output cannot be converted safely.</translation>
    </message>
    <message>
        <source>Žádný původní dostupný výstup Genesis. Další převod není potřeba.</source>
        <translation>No original Genesis output is available. No further conversion is needed.</translation>
    </message>
    <message>
        <source>Genesis už je potvrzeně utracený. Použij Opravit historii peněženky.</source>
        <translation>Genesis is confirmed as spent. Use Repair wallet history.</translation>
    </message>
    <message>
        <source>Historie Genesis vyžaduje opravu.</source>
        <translation>The Genesis history needs a repair.</translation>
    </message>
    <message>
        <source>Stav původního výstupu Genesis nelze ověřit. Nic nebylo připraveno.</source>
        <translation>The state of the original Genesis output cannot be verified. Nothing was prepared.</translation>
    </message>
    <message>
        <source>Genesis: jádro nevrátilo přesně jednu bezpečnou transakci.</source>
        <translation>Genesis: the engine did not return exactly one safe transaction.</translation>
    </message>
    <message>
        <source>Genesis: nesouhlasí vstup, částka nebo síťový poplatek.</source>
        <translation>Genesis: the input, amount or network fee does not match.</translation>
    </message>
    <message>
        <source>Převod Genesis na vlastní adresu. Ověř částku a poplatek; nic zatím nebylo odesláno.</source>
        <translation>Genesis conversion to your own address. Check the amount and fee; nothing has been sent yet.</translation>
    </message>
    <message>
        <source>Převod Genesis nelze připravit.</source>
        <translation>The Genesis conversion cannot be prepared.</translation>
    </message>
    <message>
        <source>Záznam Genesis nelze ověřit.</source>
        <translation>The Genesis record cannot be verified.</translation>
    </message>
    <message>
        <source>Ověřuji převod Genesis v blockchainu…</source>
        <translation>Checking the Genesis conversion in the blockchain…</translation>
    </message>
    <message>
        <source>Stav převodu Genesis nelze ověřit.</source>
        <translation>The state of the Genesis conversion cannot be verified.</translation>
    </message>
    <message>
        <source>Převod Genesis zatím čeká na potvrzení.</source>
        <translation>The Genesis conversion is still awaiting confirmation.</translation>
    </message>
    <message>
        <source>Původní výstup není potvrzeně utracený. Záznam zůstává zachován.</source>
        <translation>The original output is not confirmed as spent. The record is kept.</translation>
    </message>
    <message>
        <source>Záznam převodu Genesis nelze bezpečně archivovat.</source>
        <translation>The Genesis conversion record cannot be archived safely.</translation>
    </message>
    <message>
        <source>Těžební odměna</source>
        <translation>Mining reward</translation>
    </message>
    <message>
        <source>Příjem</source>
        <translation>Received</translation>
    </message>
    <message>
        <source>Odesláno</source>
        <translation>Sent</translation>
    </message>
    <message>
        <source>Platba selhala</source>
        <translation>Payment failed</translation>
    </message>
    <message>
        <source>Čeká na potvrzení</source>
        <translation>Awaiting confirmation</translation>
    </message>
    <message>
        <source>Záložní záznam příjemce nelze uložit. Historie používá údaje nativního jádra.</source>
        <translation>The backup record of the recipient cannot be saved. The history uses the native engine's data.</translation>
    </message>
    <message>
        <source>Zůstatek se nepodařilo ověřit.</source>
        <translation>The balance could not be verified.</translation>
    </message>
    <message>
        <source>Peněženku se nepodařilo uložit: ve složce peněženky není dost volného místa. Jakmile místo uvolníš, uložení se zopakuje samo.</source>
        <translation>The wallet could not be saved: there is not enough free space in the wallet folder. Once you free some space, the save is retried by itself.</translation>
    </message>
    <message>
        <source>Peněženku se nepodařilo uložit: do složky peněženky nelze zapisovat (chybí oprávnění). Jakmile zápis povolíš, uložení se zopakuje samo.</source>
        <translation>The wallet could not be saved: the wallet folder cannot be written to (no permission). Once you allow writing, the save is retried by itself.</translation>
    </message>
    <message>
        <source>Peněženku se nepodařilo uložit. Uložení se zopakuje samo.</source>
        <translation>The wallet could not be saved. The save is retried by itself.</translation>
    </message>
    <message>
        <source>Genesis už je utracený. Oprav historii peněženky.</source>
        <translation>Genesis is already spent. Repair the wallet history.</translation>
    </message>
    <message>
        <source>Výzva neodpovídá této adrese a síti VORN.</source>
        <translation>The challenge does not match this address and the VORN network.</translation>
    </message>
    <message>
        <source>Podpis je připraven pro přihlášení těžaře.</source>
        <translation>The signature is ready for the miner's login.</translation>
    </message>
    <message>
        <source>Záznam farnosti se nepodařilo otevřít.</source>
        <translation>The parish record could not be opened.</translation>
    </message>
    <message>
        <source>normální</source>
        <translation>normal</translation>
    </message>
    <message>
        <source>varování</source>
        <translation>warning</translation>
    </message>
    <message>
        <source>pozastavená</source>
        <translation>suspended</translation>
    </message>
    <message>
        <source>Záznam farnosti neodpovídá této peněžence nebo neobsahuje platný stav.</source>
        <translation>The parish record does not match this wallet or holds no valid state.</translation>
    </message>
    <message>
        <source>Záznam farnosti načten.</source>
        <translation>Parish record loaded.</translation>
    </message>
    <message>
        <source>Zadej nativní adresu příjemce a kladnou částku s nejvýše osmi desetinnými místy.</source>
        <translation>Enter the recipient's native address and a positive amount with at most eight decimal places.</translation>
    </message>
    <message>
        <source>Zadej adresu příjemce a kladnou částku.</source>
        <translation>Enter the recipient's address and a positive amount.</translation>
    </message>
    <message>
        <source>Nahrávku nelze přiložit. Nahraj ji znovu nebo ji odeber.</source>
        <translation>The recording cannot be attached. Record it again or remove it.</translation>
    </message>
    <message>
        <source>Variabilní symbol musí obsahovat 1 až 10 číslic.</source>
        <translation>The variable symbol must have 1 to 10 digits.</translation>
    </message>
    <message>
        <source>Připravuji platbu a počítám síťový poplatek…</source>
        <translation>Preparing the payment and computing the network fee…</translation>
    </message>
    <message>
        <source>Neplatná adresa VORN.</source>
        <translation>Invalid VORN address.</translation>
    </message>
    <message>
        <source>Oltář potřebuje hlavní příjmovou adresu VORN.</source>
        <translation>The Altar needs a main VORN receiving address.</translation>
    </message>
    <message>
        <source>Pro zprávu nebo zvuk použij hlavní příjmovou adresu VORN.</source>
        <translation>For a message or audio, use the main VORN receiving address.</translation>
    </message>
    <message>
        <source>Variabilní symbol nesouhlasí s adresou příjemce.</source>
        <translation>The variable symbol does not match the recipient's address.</translation>
    </message>
    <message>
        <source>Pro platbu s variabilním symbolem použij hlavní adresu příjemce.</source>
        <translation>For a payment with a variable symbol, use the recipient's main address.</translation>
    </message>
    <message>
        <source>Adresu s variabilním symbolem se nepodařilo vytvořit.</source>
        <translation>The address with the variable symbol could not be created.</translation>
    </message>
    <message>
        <source>Údaje připravené platby se neshodují.</source>
        <translation>The data of the prepared payment do not match.</translation>
    </message>
    <message>
        <source>Částky jednotlivých plateb vrácené jádrem se neshodují.</source>
        <translation>The amounts of the single payments returned by the engine do not match.</translation>
    </message>
    <message>
        <source>Zkontroluj všechny příjemce, částky a poplatek jedné transakce.</source>
        <translation>Check all recipients, amounts and the fee of the one transaction.</translation>
    </message>
    <message>
        <source>Před odesláním ověř příjemce, částku a poplatek.</source>
        <translation>Before sending, check the recipient, amount and fee.</translation>
    </message>
    <message>
        <source>Genesis potřebuje nejprve převod na vlastní adresu. Použij Připravit převod Genesis.</source>
        <translation>Genesis first needs a conversion to your own address. Use Prepare genesis conversion.</translation>
    </message>
    <message>
        <source>Hromadnou platbu nelze sestavit jako jednu transakci. Zkontroluj dostupný zůstatek nebo zkrať seznam.</source>
        <translation>The batch payment cannot be built as one transaction. Check the available balance or shorten the list.</translation>
    </message>
    <message>
        <source>Platbu se nepodařilo připravit. Ověř adresu, spojení a dostupný zůstatek včetně poplatku.</source>
        <translation>The payment could not be prepared. Check the address, the connection and the available balance including the fee.</translation>
    </message>
    <message>
        <source>Platbu nelze sestavit: tato částka by se skládala z tolika drobných příjmů, že by se v jejich kruzích opakovalo příliš mnoho stejných členů. Pošli teď menší částku a zbytek v další platbě.</source>
        <translation>The payment cannot be built: this amount would be made up of so many small received amounts that their rings would repeat too many of the same members. Send a smaller amount now and the rest in a later payment.</translation>
    </message>
    <message>
        <source>Hromadnou platbu nelze sestavit: její součet by se skládal z tolika drobných příjmů, že by se v jejich kruzích opakovalo příliš mnoho stejných členů. Pošli teď méně příjemců nebo menší částky a zbytek v další platbě.</source>
        <translation>The batch payment cannot be built: its total would be made up of so many small received amounts that their rings would repeat too many of the same members. Send fewer recipients or smaller amounts now and the rest in a later payment.</translation>
    </message>
    <message>
        <source>Částka i se síťovým poplatkem je vyšší než zůstatek k odeslání · %1 VORN.</source>
        <translation>The amount with the network fee is more than is available to send · %1 VORN.</translation>
    </message>
    <message>
        <source>Připravuji části velké platby a počítám celkový poplatek…</source>
        <translation>Preparing the parts of a large payment and computing the total fee…</translation>
    </message>
    <message>
        <source>Velkou platbu se nepodařilo připravit.</source>
        <translation>The large payment could not be prepared.</translation>
    </message>
    <message>
        <source>Platba je pro místní záznam příliš velká. Zkus menší částku.</source>
        <translation>The payment is too large for the local record. Try a smaller amount.</translation>
    </message>
    <message>
        <source>Seznam hromadné platby je příliš dlouhý.</source>
        <translation>The batch payment list is too long.</translation>
    </message>
    <message>
        <source>Řádek %1: zadej adresu VORN bez VS a kladnou částku s nejvýše osmi desetinnými místy.</source>
        <translation>Line %1: enter a VORN address without a variable symbol and a positive amount with at most eight decimal places.</translation>
    </message>
    <message>
        <source>Řádek %1: příjemce už je v seznamu.</source>
        <translation>Line %1: the recipient is already in the list.</translation>
    </message>
    <message>
        <source>Celková částka je příliš vysoká.</source>
        <translation>The total amount is too high.</translation>
    </message>
    <message>
        <source>Hromadná platba potřebuje 2 až 100 příjemců.</source>
        <translation>A batch payment needs 2 to 100 recipients.</translation>
    </message>
    <message>
        <source>Ověřuji příjemce a počítám síťový poplatek…</source>
        <translation>Checking the recipients and computing the network fee…</translation>
    </message>
    <message>
        <source>Příjemce %1 nemá platnou adresu VORN bez VS.</source>
        <translation>Recipient %1 has no valid VORN address without a variable symbol.</translation>
    </message>
    <message>
        <source>Adresy příjemců se nepodařilo ověřit.</source>
        <translation>The recipients' addresses could not be verified.</translation>
    </message>
    <message>
        <source>Platbu se nepodařilo bezpečně uložit.</source>
        <translation>The payment could not be saved safely.</translation>
    </message>
    <message>
        <source>Platba byla předána. Uložení zprávy nebo zvuku se dokončí automaticky; původní záznam zůstává zachovaný.</source>
        <translation>The payment was relayed. Saving the message or audio will finish automatically; the original record is kept.</translation>
    </message>
    <message>
        <source>Platba byla předána. Záznam o předání se nepodařilo uzavřít.</source>
        <translation>The payment was relayed. The relay record could not be closed.</translation>
    </message>
    <message>
        <source>Transakce předána uzlu. Čeká na potvrzení v bloku.</source>
        <translation>Transaction handed to the node. Waiting for confirmation in a block.</translation>
    </message>
    <message>
        <source>Heslo nesouhlasí.</source>
        <translation>The password does not match.</translation>
    </message>
    <message>
        <source>Podpis se nepodařilo vytvořit a ověřit. Zkus to znovu.</source>
        <translation>The signature could not be created and verified. Try again.</translation>
    </message>
    <message>
        <source>Předávám podepsanou platbu uzlu…</source>
        <translation>Handing the signed payment to the node…</translation>
    </message>
    <message>
        <source>Uzel platbu zatím neeviduje. Stejnou podepsanou transakci peněženka znovu předá automaticky.</source>
        <translation>The node does not list the payment yet. The wallet hands the same signed transaction over again automatically.</translation>
    </message>
    <message>
        <source>Stav platby zatím nelze ověřit. Záznam zůstává uložený a kontrola pokračuje automaticky.</source>
        <translation>The payment status cannot be verified yet. The record stays saved and the check continues automatically.</translation>
    </message>
    <message>
        <source>Síť transakci eviduje. Peněženka ověřuje místní záznam a použití mincí; kontrola pokračuje automaticky.</source>
        <translation>The network lists the transaction. The wallet is verifying the local record and the use of coins; the check continues automatically.</translation>
    </message>
    <message>
        <source>Ověřuji stav původní transakce v síti…</source>
        <translation>Checking the state of the original transaction on the network…</translation>
    </message>
    <message>
        <source>Uzel platbu přijal. Uložení peněženky ještě není potvrzené; ověření se zopakuje automaticky.</source>
        <translation>The node accepted the payment. Saving the wallet is not confirmed yet; the check repeats automatically.</translation>
    </message>
    <message>
        <source>Uzel platbu přijal, ale peněženku se nepodařilo uložit: ve složce peněženky není dost volného místa. Uvolni místo a použij Zopakovat uložení peněženky.</source>
        <translation>The node accepted the payment, but the wallet could not be saved: there is not enough free space in the wallet folder. Free some space and use Retry saving the wallet.</translation>
    </message>
    <message>
        <source>Uzel platbu přijal, ale peněženku se nepodařilo uložit: do složky peněženky nelze zapisovat (chybí oprávnění). Povol zápis a použij Zopakovat uložení peněženky.</source>
        <translation>The node accepted the payment, but the wallet could not be saved: the wallet folder cannot be written to (no permission). Allow writing and use Retry saving the wallet.</translation>
    </message>
    <message>
        <source>Ukládám peněženku…</source>
        <translation>Saving the wallet…</translation>
    </message>
    <message>
        <source>Uzel zatím nepotvrdil aktivaci stakingu.</source>
        <translation>The node has not yet confirmed the staking activation.</translation>
    </message>
    <message>
        <source>Staking se nepodařilo načíst. Ověř synchronizaci a zkus to znovu.</source>
        <translation>Staking could not be loaded. Check the synchronisation and try again.</translation>
    </message>
    <message>
        <source>Zadej kladnou částku VORN a vyber dobu vkladu.</source>
        <translation>Enter a positive VORN amount and choose a deposit period.</translation>
    </message>
    <message>
        <source>Připravuji stakingovou transakci a počítám poplatek…</source>
        <translation>Preparing the staking transaction and computing the fee…</translation>
    </message>
    <message>
        <source>Jádro nevrátilo úplné údaje transakce.</source>
        <translation>The engine did not return complete transaction data.</translation>
    </message>
    <message>
        <source>Před odesláním ověř údaje stakingové transakce.</source>
        <translation>Before sending, check the staking transaction's data.</translation>
    </message>
    <message>
        <source>Stakingovou transakci se nepodařilo připravit. Ověř synchronizaci a dostupný zůstatek.</source>
        <translation>The staking transaction could not be prepared. Check the synchronisation and the available balance.</translation>
    </message>
    <message>
        <source>Stakingovou transakci nelze sestavit: vklad by se skládal z tolika drobných příjmů, že by se v jejich kruzích opakovalo příliš mnoho stejných členů. Vlož teď menší částku a zbytek v dalším vkladu.</source>
        <translation>The staking transaction cannot be built: the deposit would be made up of so many small received amounts that their rings would repeat too many of the same members. Deposit a smaller amount now and the rest in a later deposit.</translation>
    </message>
    <message>
        <source>Synchronizuji peněženku…</source>
        <translation>Synchronising the wallet…</translation>
    </message>
    <message>
        <source>Ověřuji spojení a stav peněženky…</source>
        <translation>Checking the connection and the wallet state…</translation>
    </message>
    <message>
        <source>Výška hlavní sítě není dostupná.</source>
        <translation>The main network height is not available.</translation>
    </message>
    <message>
        <source>Synchronizace pokračuje…</source>
        <translation>Synchronisation continues…</translation>
    </message>
    <message>
        <source>Výška peněženky není dostupná.</source>
        <translation>The wallet height is not available.</translation>
    </message>
    <message>
        <source>Ověřuji zůstatek peněženky…</source>
        <translation>Verifying wallet balance…</translation>
    </message>
    <message>
        <source>Jádro nevrátilo výsledek synchronizace.</source>
        <translation>The engine returned no synchronisation result.</translation>
    </message>
    <message>
        <source>Synchronizace jádra selhala.</source>
        <translation>The engine's synchronisation failed.</translation>
    </message>
    <message>
        <source>Heslo nesouhlasí. Boží slova zůstávají skrytá.</source>
        <translation>The password does not match. God's Words stay hidden.</translation>
    </message>
    <message>
        <source>Tato peněženka nemá obnovovací frázi.</source>
        <translation>This wallet has no recovery phrase.</translation>
    </message>
    <message>
        <source>Obnovovací frázi se nepodařilo načíst.</source>
        <translation>The recovery phrase could not be loaded.</translation>
    </message>
    <message>
        <source>Adresa s variabilním symbolem je připravená.</source>
        <translation>The address with the variable symbol is ready.</translation>
    </message>
    <message>
        <source>Příjem zpráv a zvuku se zatím nepodařilo zapnout. Peněženka to zkusí znovu automaticky.</source>
        <translation>Reception of messages and audio could not be switched on yet. The wallet will try again automatically.</translation>
    </message>
    <message>
        <source>Příjem zpráv a zvuku je zapnutý pro tuto adresu.</source>
        <translation>Reception of messages and audio is on for this address.</translation>
    </message>
    <message>
        <source>K platbě není dostupná ověřená příloha. Doručení může ještě probíhat.</source>
        <translation>No verified attachment is available for the payment. Delivery may still be in progress.</translation>
    </message>
    <message>
        <source>Přehrávám ověřený zvuk k platbě.</source>
        <translation>Playing the payment's verified audio.</translation>
    </message>
    <message>
        <source>Zvuk k platbě nemá podobu hlasové poznámky, proto se sám nepřehrál. Pustit si ho můžeš ručně.</source>
        <translation>The payment's audio is not shaped like a voice note, so it did not play by itself. You can play it by hand.</translation>
    </message>
    <message>
        <source>Zpráva k platbě byla ověřena a dešifrována.</source>
        <translation>The payment message was verified and decrypted.</translation>
    </message>
    <message>
        <source>Příjemce zatím nemá ověřený příjem příloh nebo služba neodpovídá. Otevření nové peněženky příjem zapne automaticky. Platbu lze připravit znovu po obnovení služby nebo bez přílohy.</source>
        <translation>The recipient has no verified reception of attachments yet, or the service does not answer. Opening the new wallet switches reception on automatically. The payment can be prepared again once the service is back, or without an attachment.</translation>
    </message>
    <message>
        <source>Pro zprávu nebo zvuk k platbě zvol jinou peněženku než tuto.</source>
        <translation>For a message or audio with the payment, choose a wallet other than this one.</translation>
    </message>
    <message>
        <source>Zpráva nebo nahrávka není platná. Zpráva může mít nejvýše 4096 bajtů v UTF-8.</source>
        <translation>The message or recording is not valid. A message may have at most 4096 bytes of UTF-8.</translation>
    </message>
    <message>
        <source>Služba zatím nepodporuje zprávy k platbám. Platba nebyla připravena; zkus to po aktualizaci služby.</source>
        <translation>The service does not support payment messages yet. The payment was not prepared; try again after the service is updated.</translation>
    </message>
    <message>
        <source>Platba byla odeslána. Příloha je bezpečně uložená a její doručení se zopakuje automaticky.</source>
        <translation>The payment was sent. The attachment is stored safely and its delivery repeats automatically.</translation>
    </message>
    <message>
        <source>Doručuji šifrovanou přílohu k platbě…</source>
        <translation>Delivering the payment's encrypted attachment…</translation>
    </message>
    <message>
        <source>Platba byla odeslána a její příloha doručena do schránky příjemce.</source>
        <translation>The payment was sent and its attachment delivered to the recipient's mailbox.</translation>
    </message>
    <message>
        <source>Žádné zprávy ani zvukové přílohy nečekají na doručení.</source>
        <translation>No messages or audio attachments are waiting for delivery.</translation>
    </message>
    <message>
        <source>Rozpracovanou přílohu nelze načíst.</source>
        <translation>The attachment in progress cannot be loaded.</translation>
    </message>
    <message>
        <source>Rozpracovanou přílohu nelze ověřit.</source>
        <translation>The attachment in progress cannot be verified.</translation>
    </message>
    <message>
        <source>V češtině často odděluje tečka před třemi číslicemi tisíce. Pro desetinná místa použij čárku, například 1,5.</source>
        <translation>In Czech a point before three digits often separates thousands. Use a comma for decimals, as in 1,5.</translation>
    </message>
    <message>
        <source>Řádek %1: v češtině často odděluje tečka před třemi číslicemi tisíce. Pro desetinná místa použij čárku, například 1,5.</source>
        <translation>Line %1: in Czech a point before three digits often separates thousands. Use a comma for decimals, as in 1,5.</translation>
    </message>
    <message>
        <source>V angličtině odděluje čárka před třemi číslicemi tisíce. Pro desetinná místa použij tečku, například 1.5.</source>
        <translation>In English a comma before three digits separates thousands. Use a point for decimals, as in 1.5.</translation>
    </message>
    <message>
        <source>Řádek %1: v angličtině odděluje čárka před třemi číslicemi tisíce. Pro desetinná místa použij tečku, například 1.5.</source>
        <translation>Line %1: in English a comma before three digits separates thousands. Use a point for decimals, as in 1.5.</translation>
    </message>
    <message>
        <source>V němčině odděluje tečka před třemi číslicemi tisíce. Pro desetinná místa použij čárku, například 1,5.</source>
        <translation>In German a point before three digits separates thousands. Use a comma for decimals, as in 1,5.</translation>
    </message>
    <message>
        <source>Řádek %1: v němčině odděluje tečka před třemi číslicemi tisíce. Pro desetinná místa použij čárku, například 1,5.</source>
        <translation>Line %1: in German a point before three digits separates thousands. Use a comma for decimals, as in 1,5.</translation>
    </message>
    <message>
        <source>Peněženka je zamčená. Kniha zůstává otevřená.</source>
        <translation>The wallet is locked. The book stays open.</translation>
    </message>
    <message>
        <source>Platba nebyla odeslána: záznam platby nelze uložit, ve složce peněženky není dost volného místa. Uvolni místo na disku a odešli ji znovu.</source>
        <translation>The payment was not sent: its record cannot be saved, there is not enough free space in the wallet folder. Free some disk space and send it again.</translation>
    </message>
    <message>
        <source>Platba nebyla odeslána: záznam platby nelze uložit, do složky peněženky nelze zapisovat (chybí oprávnění). Povol zápis a odešli ji znovu.</source>
        <translation>The payment was not sent: its record cannot be saved, the wallet folder cannot be written to (no permission). Allow writing and send it again.</translation>
    </message>
    <message>
        <source>Platba nebyla odeslána: záznam platby se nepodařilo bezpečně uložit.</source>
        <translation>The payment was not sent: its record could not be saved safely.</translation>
    </message>
    <message>
        <source>Změna adresáře ještě není uložená na disku: ve složce peněženky není dost volného místa. Jakmile místo uvolníš, uložení se zopakuje samo, nebo použij Zopakovat uložení adresáře. Do té doby peněženku nezavírej.</source>
        <translation>The address book change is not yet saved on disk: there is not enough free space in the wallet folder. Once you free some space, the save is retried by itself, or use Retry saving the address book. Until then, do not close the wallet.</translation>
    </message>
    <message>
        <source>Změna adresáře ještě není uložená na disku: do složky peněženky nelze zapisovat (chybí oprávnění). Jakmile zápis povolíš, uložení se zopakuje samo, nebo použij Zopakovat uložení adresáře. Do té doby peněženku nezavírej.</source>
        <translation>The address book change is not yet saved on disk: the wallet folder cannot be written to (no permission). Once you allow writing, the save is retried by itself, or use Retry saving the address book. Until then, do not close the wallet.</translation>
    </message>
    <message>
        <source>Změna adresáře ještě není potvrzená na disku. Uložení se zopakuje samo, nebo použij Zopakovat uložení adresáře. Do té doby peněženku nezavírej.</source>
        <translation>The address book change is not yet confirmed on disk. The save is retried by itself, or use Retry saving the address book. Until then, do not close the wallet.</translation>
    </message>
</context>
<context>
    <name>WalletBooks</name>
    <message>
        <source>Seznam peněženek se nepodařilo ověřit.</source>
        <translation>The wallet list could not be verified.</translation>
    </message>
    <message>
        <source>Nejdřív dokonči nebo zruš rozpracovanou platbu.</source>
        <translation>First finish or cancel the payment in progress.</translation>
    </message>
    <message>
        <source>Poslední změnu peněženky se nepodařilo uložit. Nejdřív ji ulož, nebo zavři knihu a změnu zahoď.</source>
        <translation>The wallet's last change could not be saved. Save it first, or close the book and drop the change.</translation>
    </message>
    <message>
        <source>Vybraná peněženka je připravená k odemčení.</source>
        <translation>The selected wallet is ready to be unlocked.</translation>
    </message>
    <message>
        <source>Výběr peněženky se nepodařilo uložit.</source>
        <translation>The wallet selection could not be saved.</translation>
    </message>
    <message>
        <source>Zkontroluj heslo peněženky.</source>
        <translation>Check the wallet password.</translation>
    </message>
    <message>
        <source>Zadej všech 25 slov nativní zálohy ve správném pořadí.</source>
        <translation>Enter all 25 words of the native backup in the right order.</translation>
    </message>
    <message>
        <source>Vyber záložní soubor a zadej vlastní slova.</source>
        <translation>Choose the backup file and enter your own words.</translation>
    </message>
    <message>
        <source>Vyber záložní soubor mimo složku peněženky.</source>
        <translation>Choose a backup file outside the wallet folder.</translation>
    </message>
    <message>
        <source>Pro novou peněženku nelze vytvořit složku.</source>
        <translation>A folder for the new wallet cannot be created.</translation>
    </message>
    <message>
        <source>Připravuji peněženku…</source>
        <translation>Preparing the wallet…</translation>
    </message>
    <message>
        <source>Záložní soubor se nepodařilo načíst.</source>
        <translation>The backup file could not be loaded.</translation>
    </message>
    <message>
        <source>Místní jádro se nepodařilo otevřít.</source>
        <translation>The local engine could not be opened.</translation>
    </message>
    <message>
        <source>Jádro odmítlo operaci. Zkontroluj slova a vybranou zálohu.</source>
        <translation>The engine refused the operation. Check the words and the chosen backup.</translation>
    </message>
    <message>
        <source>Novou peněženku se nepodařilo uložit: ve složce peněženky není dost volného místa. Uvolni místo na disku a zkus to znovu.</source>
        <translation>The new wallet could not be saved: there is not enough free space in the wallet folder. Free some disk space and try again.</translation>
    </message>
    <message>
        <source>Novou peněženku se nepodařilo uložit: do složky peněženky nelze zapisovat (chybí oprávnění). Povol zápis a zkus to znovu.</source>
        <translation>The new wallet could not be saved: the wallet folder cannot be written to (no permission). Allow writing and try again.</translation>
    </message>
    <message>
        <source>Jádro nevrátilo nativní adresu VORN.</source>
        <translation>The engine returned no native VORN address.</translation>
    </message>
    <message>
        <source>Tuto adresu už máš mezi uloženými peněženkami.</source>
        <translation>You already have this address among your saved wallets.</translation>
    </message>
    <message>
        <source>Záloha neobsahuje nativní peněženku s 25 slovy.</source>
        <translation>The backup does not contain a native wallet with 25 words.</translation>
    </message>
    <message>
        <source>Uložení a kontrola záložního souboru se nezdařily.</source>
        <translation>Saving and checking the backup file failed.</translation>
    </message>
    <message>
        <source>Ověření nové peněženky selhalo.</source>
        <translation>Verifying the new wallet failed.</translation>
    </message>
    <message>
        <source>Stav původní peněženky se změnil. Otevři ji a zkus to znovu.</source>
        <translation>The state of the original wallet has changed. Open it and try again.</translation>
    </message>
    <message>
        <source>Nová peněženka je vybraná.</source>
        <translation>The new wallet is selected.</translation>
    </message>
    <message>
        <source>Záložní soubor %1 se nepodařilo uložit: jeho složka neexistuje. Vyber jiné umístění.</source>
        <translation>The backup file %1 could not be saved: its folder does not exist. Choose another location.</translation>
    </message>
    <message>
        <source>Záložní soubor %1 se nepodařilo uložit: ve složce není dost volného místa. Uvolni místo nebo vyber jiné umístění.</source>
        <translation>The backup file %1 could not be saved: there is not enough free space in its folder. Free some space or choose another location.</translation>
    </message>
    <message>
        <source>Záložní soubor %1 se nepodařilo uložit: do složky nelze zapisovat (chybí oprávnění). Vyber jiné umístění.</source>
        <translation>The backup file %1 could not be saved: its folder cannot be written to (no permission). Choose another location.</translation>
    </message>
    <message>
        <source>Záložní soubor %1 se nepodařilo uložit: souborový systém složky nepřijímá některý znak jeho názvu. Vyber jiný název nebo jiné umístění.</source>
        <translation>The backup file %1 could not be saved: the folder's file system does not take a character of its name. Choose another name or another location.</translation>
    </message>
    <message>
        <source>Záložní soubor %1 se po uložení nepodařilo přečíst beze změny. Vyber jiné umístění.</source>
        <translation>The backup file %1 did not read back unchanged after saving. Choose another location.</translation>
    </message>
    <message>
        <source>Zadej vlastní slova (nejvýš 2048 znaků).</source>
        <translation>Enter your own words (at most 2048 characters).</translation>
    </message>
    <message>
        <source>Záložní soubor %1 je symbolický odkaz. Vyber soubor, ne odkaz.</source>
        <translation>The backup file %1 is a symbolic link. Choose a file, not a link.</translation>
    </message>
</context>
<context>
    <name>DesktopStartup</name>
    <message>
        <source>Nastavení spuštění se systémem se nepodařilo uložit.</source>
        <translation>The start-with-system setting could not be saved.</translation>
    </message>
</context>
<context>
    <name>AdsPage</name>
    <message>
        <source>Přijímat reklamy</source>
        <translation>Receive ads</translation>
    </message>
    <message>
        <source>Zobrazovat i při zamčené peněžence</source>
        <translation>Show even while the wallet is locked</translation>
    </message>
    <message>
        <source>Minimální nabízená odměna za reklamu v VORN</source>
        <translation>Minimum offered reward per ad in VORN</translation>
    </message>
    <message>
        <source>Minimální odměna v VORN</source>
        <translation>Minimum reward in VORN</translation>
    </message>
    <message>
        <source>Maximum reklam za 24 hodin</source>
        <translation>Maximum ads per 24 hours</translation>
    </message>
    <message>
        <source>Dobrovolné cílení podle země a regionu</source>
        <translation>Optional country and region targeting</translation>
    </message>
    <message>
        <source>Kód země, např. CZ</source>
        <translation>Country code, e.g. CZ</translation>
    </message>
    <message>
        <source>Region</source>
        <translation>Region</translation>
    </message>
    <message>
        <source>Uložit nabídku</source>
        <translation>Save offer</translation>
    </message>
    <message>
        <source>Hledám kampaně…</source>
        <translation>Looking for campaigns…</translation>
    </message>
    <message>
        <source>Vyhledat schválenou kampaň</source>
        <translation>Find an approved campaign</translation>
    </message>
    <message>
        <source>Katalog ukazuje nabídky kampaní. Výplaty odměn VORN zatím nejsou aktivní.</source>
        <translation>The catalogue lists campaign offers. VORN reward payouts are not active yet.</translation>
    </message>
</context>
<context>
    <name>AltarPage</name>
    <message>
        <source>Požehnání</source>
        <translation>Blessing</translation>
    </message>
    <message>
        <source>Ať ti pool odpoví dřív než modlitba vyprchá.</source>
        <translation>May your pool answer before your prayer has faded.</translation>
    </message>
    <message>
        <source>Požehnání odesláno. Ať jsou tvé podíly platné.</source>
        <translation>Blessing dispatched. May your shares be valid.</translation>
    </message>
    <message>
        <source>Kázání</source>
        <translation>Sermon</translation>
    </message>
    <message>
        <source>Krátké slovo z digitální kazatelny.</source>
        <translation>A few words from the digital pulpit.</translation>
    </message>
    <message>
        <source>Kázání dne: Kdo slíbil jistý výnos, ať jako první ukáže účet.</source>
        <translation>Sermon of the day: let whoever promised guaranteed returns show the bill first.</translation>
    </message>
    <message>
        <source>Očista</source>
        <translation>Cleansing</translation>
    </message>
    <message>
        <source>Smýt prach z neplatných podílů.</source>
        <translation>Wash away the dust of invalid shares.</translation>
    </message>
    <message>
        <source>Očista dokončena. Historie těžaře si své hříchy pamatuje.</source>
        <translation>Cleansing complete. The miner log remembers its sins.</translation>
    </message>
    <message>
        <source>Vykoupení</source>
        <translation>Redemption</translation>
    </message>
    <message>
        <source>Slavnostní návrat z říše odmítnutých podílů.</source>
        <translation>A ceremonial return from the realm of rejected shares.</translation>
    </message>
    <message>
        <source>Vykoupení přijato. Síťový poplatek zůstává smrtelný.</source>
        <translation>Redemption received. The network fee remains mortal.</translation>
    </message>
    <message>
        <source>Digitální svíčka</source>
        <translation>Digital candle</translation>
    </message>
    <message>
        <source>Zapálit malý plamen v knize.</source>
        <translation>Light a little flame in the book.</translation>
    </message>
    <message>
        <source>Digitální svíčka hoří. Ať se data cestou neztratí.</source>
        <translation>The digital candle is lit. May the data find its way.</translation>
    </message>
    <message>
        <source>Dobrovolné satirické příspěvky autorovi VORN. Síťový poplatek uvidíš před potvrzením.</source>
        <translation>Voluntary satirical offerings to the creator of VORN. The network fee is shown before confirmation.</translation>
    </message>
    <message>
        <source>Toto sestavení nemá adresu oltáře. Příspěvky jsou vypnuté, aby mince neodešly na adresu, ke které nikdo nemá klíče.</source>
        <translation>This build has no altar address. Offerings are switched off, so that no coins go to an address whose keys nobody holds.</translation>
    </message>
    <message>
        <source>Odemknout peněženku</source>
        <translation>Unlock wallet</translation>
    </message>
    <message>
        <source>Zobrazit připravenou platbu</source>
        <translation>Review the prepared payment</translation>
    </message>
    <message>
        <source>Přispět %1 VORN</source>
        <translation>Contribute %1 VORN</translation>
    </message>
</context>
<context>
    <name>BiblePage</name>
    <message>
        <source>Text knihy se nepodařilo načíst.</source>
        <translation>The book text failed to load.</translation>
    </message>
    <message>
        <source>Kniha · %1</source>
        <translation>Book · %1</translation>
    </message>
    <message>
        <source>Předchozí kapitola</source>
        <translation>Previous chapter</translation>
    </message>
    <message>
        <source>Kapitola %1 · %2</source>
        <translation>Chapter %1 · %2</translation>
    </message>
    <message>
        <source>Další kapitola</source>
        <translation>Next chapter</translation>
    </message>
    <message>
        <source>Pokračovat ve čtení</source>
        <translation>Continue reading</translation>
    </message>
    <message>
        <source>Vyber knihu</source>
        <translation>Choose a book</translation>
    </message>
    <message>
        <source>Vyber kapitolu</source>
        <translation>Choose a chapter</translation>
    </message>
    <message>
        <source>Hledat v seznamu</source>
        <translation>Search the list</translation>
    </message>
    <message>
        <source>Žádné výsledky</source>
        <translation>No results</translation>
    </message>
    <message>
        <source>Zavřít seznam</source>
        <translation>Close list</translation>
    </message>
</context>
<context>
    <name>MiningPage</name>
    <message>
        <source>Algoritmus těžby</source>
        <translation>Mining algorithm</translation>
    </message>
    <message>
        <source>Pool hlavní sítě VORN · %1</source>
        <translation>VORN mainnet pool · %1</translation>
    </message>
    <message>
        <source>Pro zahájení těžby odemkni peněženku v Přehledu.</source>
        <translation>Unlock your wallet in the Overview to start mining.</translation>
    </message>
    <message>
        <source>Těžba běží se zamčenou peněženkou.</source>
        <translation>Mining continues while the wallet is locked.</translation>
    </message>
    <message>
        <source>Výplatní adresa</source>
        <translation>Payout address</translation>
    </message>
    <message>
        <source>Režim těžby</source>
        <translation>Mining mode</translation>
    </message>
    <message>
        <source>Společná těžba</source>
        <translation>Shared mining</translation>
    </message>
    <message>
        <source>Mobilní profil RandomX</source>
        <translation>Mobile RandomX profile</translation>
    </message>
    <message>
        <source>Auto</source>
        <translation>Auto</translation>
    </message>
    <message>
        <source>Vyvážený · light + JIT</source>
        <translation>Balanced · light + JIT</translation>
    </message>
    <message>
        <source>Auto: light, nejvýše 2 vlákna a 35 %. Light: nejvýše 35 %. Vyvážený: nejvýše 60 %. Fast: celý dataset, nejvýše 60 %. Turbo: celý dataset s tebou zvoleným limitem. Nižší vlastní limit platí vždy.</source>
        <translation>Auto: light, at most 2 threads and 35 %. Light: at most 35 %. Balanced: at most 60 %. Fast: full dataset, at most 60 %. Turbo: full dataset with your own cap. A lower own cap always applies.</translation>
    </message>
    <message>
        <source>Celý dataset potřebuje přibližně 2080 MiB plus 256 MiB cache, paměť vláken a rezervu systému. Při nedostatku paměti se použije light režim. JIT se zapne jen tam, kde ho zařízení podporuje.</source>
        <translation>The full dataset needs about 2080 MiB plus 256 MiB of cache, thread memory and a system reserve. With too little memory light mode is used. JIT is used only where the device supports it.</translation>
    </message>
    <message>
        <source>Vlákna CPU</source>
        <translation>CPU threads</translation>
    </message>
    <message>
        <source>Vytížení na vlákno (%)</source>
        <translation>CPU load per thread (%)</translation>
    </message>
    <message>
        <source>Zastavit těžbu</source>
        <translation>Stop mining</translation>
    </message>
    <message>
        <source>Spustit těžbu</source>
        <translation>Start mining</translation>
    </message>
    <message>
        <source>Příprava RandomX · %1 % · lze zastavit</source>
        <translation>Preparing RandomX · %1 % · can be stopped</translation>
    </message>
    <message numerus="yes">
        <source>Skutečný režim: %1 · %2 · %n vláken · limit %3 %</source>
        <translation>
            <numerusform>Actual mode: %1 · %2 · %n thread · limit %3 %</numerusform>
            <numerusform>Actual mode: %1 · %2 · %n threads · limit %3 %</numerusform>
        </translation>
    </message>
    <message>
        <source>interpret</source>
        <translation>interpreter</translation>
    </message>
    <message>
        <source>Teplotní stav zařízení není dostupný.</source>
        <translation>Device thermal status unavailable.</translation>
    </message>
    <message>
        <source>Teplotní stav Android: %1 / 6</source>
        <translation>Android thermal status: %1 / 6</translation>
    </message>
    <message>
        <source>Výkon · %1 H/s</source>
        <translation>Hashrate · %1 H/s</translation>
    </message>
    <message>
        <source>Přijaté podíly · %1</source>
        <translation>Accepted shares · %1</translation>
    </message>
    <message>
        <source>Odmítnuté podíly · %1</source>
        <translation>Rejected shares · %1</translation>
    </message>
    <message>
        <source>Hlášky těžaře</source>
        <translation>Miner messages</translation>
    </message>
    <message>
        <source>Po spuštění se zde zobrazí odpovědi poolu.</source>
        <translation>Pool replies will appear here when mining starts.</translation>
    </message>
</context>
<context>
    <name>NodePage</name>
    <message>
        <source>Peněženka může provozovat vlastní ověřený uzel. Stažení probíhá z GitHubu a před spuštěním se kontroluje podpis vydavatele i obsah balíku.</source>
        <translation>The wallet can run its own verified node. It downloads from GitHub and checks the publisher's signature and the package contents before starting.</translation>
    </message>
    <message>
        <source>Pro tento systém zatím není podepsaný balík VORN uzlu. Tato peněženka může dál používat dostupné vzdálené uzly.</source>
        <translation>There is no signed VORN node package for this system yet. This wallet can keep using the available remote nodes.</translation>
    </message>
    <message>
        <source>Verze uzlu %1</source>
        <translation>Node version %1</translation>
    </message>
    <message>
        <source>Bloky: %1 / %2 · dostupné uzly: %3</source>
        <translation>Blocks: %1 / %2 · available nodes: %3</translation>
    </message>
    <message>
        <source>Ověřit nové vydání a spustit uzel</source>
        <translation>Verify the new release and start the node</translation>
    </message>
    <message>
        <source>Stáhnout a spustit vlastní uzel</source>
        <translation>Download and start your own node</translation>
    </message>
    <message>
        <source>Spustit už nainstalovaný uzel</source>
        <translation>Start the installed node</translation>
    </message>
    <message>
        <source>Zastavit uzel a vypnout jeho automatický start</source>
        <translation>Stop the node and switch off its automatic start</translation>
    </message>
    <message>
        <source>Spouštět vlastní uzel s peněženkou</source>
        <translation>Start your own node with the wallet</translation>
    </message>
    <message>
        <source>Spouštět peněženku se systémem</source>
        <translation>Start the wallet with the system</translation>
    </message>
    <message>
        <source>Ostatní VORN uzly</source>
        <translation>Other VORN nodes</translation>
    </message>
    <message>
        <source>Ulož známé veřejné VORN peer adresy, každou na samostatný řádek. Pro spojení při výpadku Tavrin přidej také uzel provozovaný na jiném serveru. Úplná kola blockchainu vždy ověřuje místní uzel.</source>
        <translation>Save known public VORN peer addresses, one per line. To stay connected during a Tavrin outage, also add a node run on another server. The local node always verifies complete blockchain rounds.</translation>
    </message>
    <message>
        <source>Nabízet veřejná data uzlu ostatním</source>
        <translation>Offer the node's public data to others</translation>
    </message>
    <message>
        <source>Port veřejného peer spojení</source>
        <translation>Public peer connection port</translation>
    </message>
    <message>
        <source>Sdílí se veřejný blockchain a ověřené transakce. Soukromé RPC peněženky zůstává pouze na tomto zařízení. Pro příchozí spojení z internetu může být potřeba povolit zvolený port v routeru.</source>
        <translation>The public blockchain and verified transactions are shared. The wallet's private RPC stays on this device only. Incoming connections from the internet may need the chosen port allowed in the router.</translation>
    </message>
    <message>
        <source>Uložit síť uzlů</source>
        <translation>Save node network</translation>
    </message>
</context>
<context>
    <name>MobileTools</name>
    <message>
        <source>Vybraný zvuk oznámení se nepodařilo přehrát.</source>
        <translation>The chosen notification sound could not be played.</translation>
    </message>
    <message>
        <source>VORN: zkušební oznámení platby</source>
        <translation>VORN: test payment notification</translation>
    </message>
    <message>
        <source>Heslo peněženky nesouhlasí.</source>
        <translation>The wallet password does not match.</translation>
    </message>
    <message>
        <source>Zvol podporovaný místní zvukový soubor do 20 MB.</source>
        <translation>Choose a supported local sound file up to 20 MB.</translation>
    </message>
    <message>
        <source>VORN: nová příchozí platba</source>
        <translation>VORN: new incoming payment</translation>
    </message>
    <message>
        <source>Obrázek neobsahuje jediný čitelný QR kód adresy VORN.</source>
        <translation>The picture does not hold exactly one readable VORN address QR code.</translation>
    </message>
</context>
<context>
    <name>Wallet</name>
    <message>
        <source>Zadej adresu příjemce pro koncept.</source>
        <translation>Enter the recipient's address for the draft.</translation>
    </message>
    <message>
        <source>Poznámka může mít nejvýše 280 znaků.</source>
        <translation>The note can have at most 280 characters.</translation>
    </message>
    <message>
        <source>Zadej částku s nejvýše osmi desetinnými místy.</source>
        <translation>Enter an amount with at most eight decimal places.</translation>
    </message>
    <message>
        <source>Částka překračuje rozsah peněženky.</source>
        <translation>The amount exceeds the wallet's range.</translation>
    </message>
    <message>
        <source>Zadej kladnou částku.</source>
        <translation>Enter a positive amount.</translation>
    </message>
    <message>
        <source>Nahrávku se nepodařilo přehrát.</source>
        <translation>The recording could not be played.</translation>
    </message>
    <message>
        <source>Nepodařilo se vytvořit dočasný adresář pro zvuk.</source>
        <translation>A temporary folder for the audio could not be created.</translation>
    </message>
    <message>
        <source>Povol přístup k mikrofonu v nastavení systému.</source>
        <translation>Allow microphone access in the system settings.</translation>
    </message>
    <message>
        <source>Systém nenašel dostupný mikrofon.</source>
        <translation>The system found no available microphone.</translation>
    </message>
    <message>
        <source>Systém nemá dostupný kodek Opus ani AAC.</source>
        <translation>The system has neither an Opus nor an AAC codec.</translation>
    </message>
    <message>
        <source>Nahrávku se nepodařilo uložit.</source>
        <translation>The recording could not be saved.</translation>
    </message>
    <message>
        <source>Nahrávka je prázdná nebo překročila velikostní limit.</source>
        <translation>The recording is empty or exceeds the size limit.</translation>
    </message>
    <message>
        <source>Zvuk může trvat nejvýše 30 sekund.</source>
        <translation>Audio may last at most 30 seconds.</translation>
    </message>
    <message>
        <source>Vyber místní MP3 soubor.</source>
        <translation>Choose a local MP3 file.</translation>
    </message>
    <message>
        <source>MP3 soubor nelze otevřít.</source>
        <translation>The MP3 file cannot be opened.</translation>
    </message>
    <message>
        <source>MP3 musí být platná nahrávka do 30 sekund a 512 kB.</source>
        <translation>An MP3 must be a valid recording of up to 30 seconds and 512 kB.</translation>
    </message>
    <message>
        <source>MP3 soubor se nepodařilo přiložit.</source>
        <translation>The MP3 file could not be attached.</translation>
    </message>
    <message>
        <source>Nahrávku se nepodařilo uložit k přehrání.</source>
        <translation>The recording could not be saved for playback.</translation>
    </message>
    <message>
        <source>V češtině často odděluje tečka před třemi číslicemi tisíce. Pro desetinná místa použij čárku, například 1,5.</source>
        <translation>In Czech a point before three digits often separates thousands. Use a comma for decimals, as in 1,5.</translation>
    </message>
    <message>
        <source>V angličtině odděluje čárka před třemi číslicemi tisíce. Pro desetinná místa použij tečku, například 1.5.</source>
        <translation>In English a comma before three digits separates thousands. Use a point for decimals, as in 1.5.</translation>
    </message>
    <message>
        <source>V němčině odděluje tečka před třemi číslicemi tisíce. Pro desetinná místa použij čárku, například 1,5.</source>
        <translation>In German a point before three digits separates thousands. Use a comma for decimals, as in 1,5.</translation>
    </message>
</context>
<context>
    <name>WalletUpdates</name>
    <message>
        <source>Pro tuto platformu není dostupný kanál aktualizací.</source>
        <translation>No update channel is available for this platform.</translation>
    </message>
    <message>
        <source>Kontroluji aktualizace…</source>
        <translation>Checking for updates…</translation>
    </message>
    <message>
        <source>Vydání se nepodařilo ověřit. Zkus to znovu.</source>
        <translation>The release could not be checked. Try again.</translation>
    </message>
    <message>
        <source>Novější verze peněženky není dostupná.</source>
        <translation>No newer version of the wallet is available.</translation>
    </message>
    <message>
        <source>Stránku vydání se nepodařilo otevřít.</source>
        <translation>The release page could not be opened.</translation>
    </message>
    <message>
        <source>Ověřená aktualizace je připravena.</source>
        <translation>A verified update is ready.</translation>
    </message>
    <message>
        <source>Stažení nebo ověření podpisu aktualizace selhalo.</source>
        <translation>Downloading the update or checking its signature failed.</translation>
    </message>
</context>
<context>
    <name>WalletAds</name>
    <message>
        <source>Denní limit reklam je vyčerpán.</source>
        <translation>The daily advertising limit has been reached.</translation>
    </message>
    <message>
        <source>Katalog reklam VORN teď není dostupný.</source>
        <translation>The VORN advertising catalogue is not available right now.</translation>
    </message>
    <message>
        <source>Katalog reklam VORN nelze načíst.</source>
        <translation>The VORN advertising catalogue cannot be read.</translation>
    </message>
    <message>
        <source>Pro tvoje nastavení teď není schválená kampaň.</source>
        <translation>There is no approved campaign for your settings right now.</translation>
    </message>
    <message>
        <source>Ověř odměnu, denní limit a dvoupísmenný kód země.</source>
        <translation>Check the reward, the daily limit and the two-letter country code.</translation>
    </message>
    <message>
        <source>Nabídka pro příjem reklam byla uložena.</source>
        <translation>The advertising offer has been saved.</translation>
    </message>
    <message>
        <source>V češtině často odděluje tečka před třemi číslicemi tisíce. Pro desetinná místa použij čárku, například 1,5.</source>
        <translation>In Czech a point before three digits often separates thousands. Use a comma for decimals, as in 1,5.</translation>
    </message>
    <message>
        <source>V angličtině odděluje čárka před třemi číslicemi tisíce. Pro desetinná místa použij tečku, například 1.5.</source>
        <translation>In English a comma before three digits separates thousands. Use a point for decimals, as in 1.5.</translation>
    </message>
    <message>
        <source>V němčině odděluje tečka před třemi číslicemi tisíce. Pro desetinná místa použij čárku, například 1,5.</source>
        <translation>In German a point before three digits separates thousands. Use a comma for decimals, as in 1,5.</translation>
    </message>
</context>
<context>
    <name>DevWallet</name>
    <message>
        <source>Zvol heslo dlouhé 12 až 256 znaků.</source>
        <translation>Choose a password of 12 to 256 characters.</translation>
    </message>
    <message>
        <source>Úložiště klíče není dostupné.</source>
        <translation>The key storage is not available.</translation>
    </message>
    <message>
        <source>Klíč už existuje nebo se právě vytváří.</source>
        <translation>The key already exists or is being created.</translation>
    </message>
    <message>
        <source>Vytvoření klíče selhalo.</source>
        <translation>Creating the key failed.</translation>
    </message>
    <message>
        <source>Šifrování klíče selhalo.</source>
        <translation>Encrypting the key failed.</translation>
    </message>
    <message>
        <source>Zašifrovaný klíč se nepodařilo uložit.</source>
        <translation>The encrypted key could not be saved.</translation>
    </message>
    <message>
        <source>Soubor klíče není dostupný.</source>
        <translation>The key file is not available.</translation>
    </message>
    <message>
        <source>Soubor klíče je poškozený nebo patří jiné síti.</source>
        <translation>The key file is damaged or belongs to another network.</translation>
    </message>
    <message>
        <source>Nesprávné heslo nebo poškozený klíč.</source>
        <translation>Wrong password or damaged key.</translation>
    </message>
    <message>
        <source>Vytvoř, odemkni nebo zadej platnou testovací adresu VORN.</source>
        <translation>Create, unlock or enter a valid VORN test address.</translation>
    </message>
    <message>
        <source>Použij adresu HTTPS nebo místní HTTP na 127.0.0.1 bez další cesty.</source>
        <translation>Use an HTTPS address or local HTTP on 127.0.0.1 without a further path.</translation>
    </message>
    <message>
        <source>Odpověď uzlu je příliš velká.</source>
        <translation>The node's reply is too large.</translation>
    </message>
    <message>
        <source>Uzel neodpověděl platně. Zkontroluj připojení a adresu uzlu.</source>
        <translation>The node did not give a valid reply. Check the connection and the node's address.</translation>
    </message>
    <message>
        <source>Odpověď neodpovídá testovací síti nebo sledované adrese.</source>
        <translation>The reply does not match the test network or the watched address.</translation>
    </message>
    <message>
        <source>Snímek testovacího účtu je nedostupný.</source>
        <translation>The test account snapshot is not available.</translation>
    </message>
    <message>
        <source>Odměna za těžbu</source>
        <translation>Mining reward</translation>
    </message>
    <message>
        <source>Odchozí převod</source>
        <translation>Outgoing transfer</translation>
    </message>
    <message>
        <source>Příchozí převod</source>
        <translation>Incoming transfer</translation>
    </message>
</context>
<context>
    <name>Runtime</name>
    <message>
        <source>Nastavení spuštění se systémem se nepodařilo uložit.</source>
        <translation>The start-with-system setting could not be saved.</translation>
    </message>
    <message>
        <source>Vybraný zvuk oznámení se nepodařilo přehrát.</source>
        <translation>The chosen notification sound could not be played.</translation>
    </message>
    <message>
        <source>VORN: zkušební oznámení platby</source>
        <translation>VORN: test payment notification</translation>
    </message>
    <message>
        <source>Heslo peněženky nesouhlasí.</source>
        <translation>The wallet password does not match.</translation>
    </message>
    <message>
        <source>Zvol podporovaný místní zvukový soubor do 20 MB.</source>
        <translation>Choose a supported local sound file up to 20 MB.</translation>
    </message>
    <message>
        <source>VORN: nová příchozí platba</source>
        <translation>VORN: new incoming payment</translation>
    </message>
    <message>
        <source>Obrázek neobsahuje jediný čitelný QR kód adresy VORN.</source>
        <translation>The picture does not hold exactly one readable VORN address QR code.</translation>
    </message>
    <message>
        <source>Zadej adresu příjemce pro koncept.</source>
        <translation>Enter the recipient's address for the draft.</translation>
    </message>
    <message>
        <source>Poznámka může mít nejvýše 280 znaků.</source>
        <translation>The note can have at most 280 characters.</translation>
    </message>
    <message>
        <source>Zadej částku s nejvýše osmi desetinnými místy.</source>
        <translation>Enter an amount with at most eight decimal places.</translation>
    </message>
    <message>
        <source>Částka překračuje rozsah peněženky.</source>
        <translation>The amount exceeds the wallet's range.</translation>
    </message>
    <message>
        <source>Zadej kladnou částku.</source>
        <translation>Enter a positive amount.</translation>
    </message>
    <message>
        <source>Pro tuto platformu není dostupný kanál aktualizací.</source>
        <translation>No update channel is available for this platform.</translation>
    </message>
    <message>
        <source>Kontroluji aktualizace…</source>
        <translation>Checking for updates…</translation>
    </message>
    <message>
        <source>Vydání se nepodařilo ověřit. Zkus to znovu.</source>
        <translation>The release could not be checked. Try again.</translation>
    </message>
    <message>
        <source>Novější verze peněženky není dostupná.</source>
        <translation>No newer version of the wallet is available.</translation>
    </message>
    <message>
        <source>Stránku vydání se nepodařilo otevřít.</source>
        <translation>The release page could not be opened.</translation>
    </message>
    <message>
        <source>Ověřená aktualizace je připravena.</source>
        <translation>A verified update is ready.</translation>
    </message>
    <message>
        <source>Stažení nebo ověření podpisu aktualizace selhalo.</source>
        <translation>Downloading the update or checking its signature failed.</translation>
    </message>
    <message>
        <source>Denní limit reklam je vyčerpán.</source>
        <translation>The daily advertising limit has been reached.</translation>
    </message>
    <message>
        <source>Katalog reklam VORN teď není dostupný.</source>
        <translation>The VORN advertising catalogue is not available right now.</translation>
    </message>
    <message>
        <source>Katalog reklam VORN nelze načíst.</source>
        <translation>The VORN advertising catalogue cannot be read.</translation>
    </message>
    <message>
        <source>Pro tvoje nastavení teď není schválená kampaň.</source>
        <translation>There is no approved campaign for your settings right now.</translation>
    </message>
    <message>
        <source>Ověř odměnu, denní limit a dvoupísmenný kód země.</source>
        <translation>Check the reward, the daily limit and the two-letter country code.</translation>
    </message>
    <message>
        <source>Nabídka pro příjem reklam byla uložena.</source>
        <translation>The advertising offer has been saved.</translation>
    </message>
    <message>
        <source>Zvol heslo dlouhé 12 až 256 znaků.</source>
        <translation>Choose a password of 12 to 256 characters.</translation>
    </message>
    <message>
        <source>Úložiště klíče není dostupné.</source>
        <translation>The key storage is not available.</translation>
    </message>
    <message>
        <source>Klíč už existuje nebo se právě vytváří.</source>
        <translation>The key already exists or is being created.</translation>
    </message>
    <message>
        <source>Vytvoření klíče selhalo.</source>
        <translation>Creating the key failed.</translation>
    </message>
    <message>
        <source>Šifrování klíče selhalo.</source>
        <translation>Encrypting the key failed.</translation>
    </message>
    <message>
        <source>Zašifrovaný klíč se nepodařilo uložit.</source>
        <translation>The encrypted key could not be saved.</translation>
    </message>
    <message>
        <source>Soubor klíče není dostupný.</source>
        <translation>The key file is not available.</translation>
    </message>
    <message>
        <source>Soubor klíče je poškozený nebo patří jiné síti.</source>
        <translation>The key file is damaged or belongs to another network.</translation>
    </message>
    <message>
        <source>Nesprávné heslo nebo poškozený klíč.</source>
        <translation>Wrong password or damaged key.</translation>
    </message>
    <message>
        <source>Vytvoř, odemkni nebo zadej platnou testovací adresu VORN.</source>
        <translation>Create, unlock or enter a valid VORN test address.</translation>
    </message>
    <message>
        <source>Použij adresu HTTPS nebo místní HTTP na 127.0.0.1 bez další cesty.</source>
        <translation>Use an HTTPS address or local HTTP on 127.0.0.1 without a further path.</translation>
    </message>
    <message>
        <source>Odpověď uzlu je příliš velká.</source>
        <translation>The node's reply is too large.</translation>
    </message>
    <message>
        <source>Uzel neodpověděl platně. Zkontroluj připojení a adresu uzlu.</source>
        <translation>The node did not give a valid reply. Check the connection and the node's address.</translation>
    </message>
    <message>
        <source>Odpověď neodpovídá testovací síti nebo sledované adrese.</source>
        <translation>The reply does not match the test network or the watched address.</translation>
    </message>
    <message>
        <source>Snímek testovacího účtu je nedostupný.</source>
        <translation>The test account snapshot is not available.</translation>
    </message>
    <message>
        <source>Odměna za těžbu</source>
        <translation>Mining reward</translation>
    </message>
    <message>
        <source>Odchozí převod</source>
        <translation>Outgoing transfer</translation>
    </message>
    <message>
        <source>Příchozí převod</source>
        <translation>Incoming transfer</translation>
    </message>
    <message>
        <source>Jádro VORN požadavek nedokončilo. Zkontroluj spojení a zkus to znovu.</source>
        <translation>The VORN engine did not complete the request. Check the connection and try again.</translation>
    </message>
    <message>
        <source>Místní jádro VORN není dostupné.</source>
        <translation>The local VORN engine is not available.</translation>
    </message>
    <message>
        <source>Místní spojení se nepodařilo otevřít.</source>
        <translation>The local connection could not be opened.</translation>
    </message>
    <message>
        <source>Soukromou relaci nelze vytvořit.</source>
        <translation>A private session cannot be created.</translation>
    </message>
    <message>
        <source>Místní jádro VORN se nepodařilo spustit.</source>
        <translation>The local VORN engine could not be started.</translation>
    </message>
    <message>
        <source>Pro novou peněženku zadej heslo alespoň o osmi znacích.</source>
        <translation>For a new wallet, enter a password of at least eight characters.</translation>
    </message>
    <message>
        <source>V tomto zařízení už je uložená nativní peněženka.</source>
        <translation>A native wallet is already stored on this device.</translation>
    </message>
    <message>
        <source>Otevírám místní peněženku…</source>
        <translation>Opening the local wallet…</translation>
    </message>
    <message>
        <source>Peněženku se nepodařilo odemknout. Zkontroluj heslo.</source>
        <translation>The wallet could not be unlocked. Check the password.</translation>
    </message>
    <message>
        <source>Peněženku má otevřenou jiný program. Ukonči ho a zkus to znovu.</source>
        <translation>Another program has the wallet open. Close it and try again.</translation>
    </message>
    <message>
        <source>Peněženku se nepodařilo vytvořit. Při obnově ověř všechna slova i jejich pořadí.</source>
        <translation>The wallet could not be created. When restoring, check every word and their order.</translation>
    </message>
    <message>
        <source>Jádro nevrátilo příjmovou adresu.</source>
        <translation>The engine returned no receiving address.</translation>
    </message>
    <message>
        <source>Záznam rozpracované platby nelze načíst.</source>
        <translation>The record of the payment in progress cannot be loaded.</translation>
    </message>
    <message>
        <source>Záznam rozpracované platby nelze ověřit.</source>
        <translation>The record of the payment in progress cannot be verified.</translation>
    </message>
    <message>
        <source>Peněženka je odemčená.</source>
        <translation>The wallet is unlocked.</translation>
    </message>
    <message>
        <source>Místní jádro peněženky se ukončilo. Peněženku můžeš znovu odemknout.</source>
        <translation>The local wallet engine has stopped. You can unlock the wallet again.</translation>
    </message>
    <message>
        <source>Kniha je zavřená. Peněženka je zamčená.</source>
        <translation>The book is closed. The wallet is locked.</translation>
    </message>
    <message>
        <source>Peněženku nelze otevřít: ve složce peněženky není dost volného místa. Uvolni místo na disku a zkus to znovu.</source>
        <translation>The wallet cannot be opened: there is not enough free space in the wallet folder. Free some disk space and try again.</translation>
    </message>
    <message>
        <source>Peněženku nelze otevřít: do složky peněženky nelze zapisovat (chybí oprávnění). Povol zápis a zkus to znovu.</source>
        <translation>The wallet cannot be opened: the wallet folder cannot be written to (no permission). Allow writing and try again.</translation>
    </message>
    <message>
        <source>Novou peněženku se nepodařilo uložit: ve složce peněženky není dost volného místa. Uvolni místo na disku a zkus to znovu.</source>
        <translation>The new wallet could not be saved: there is not enough free space in the wallet folder. Free some disk space and try again.</translation>
    </message>
    <message>
        <source>Novou peněženku se nepodařilo uložit: do složky peněženky nelze zapisovat (chybí oprávnění). Povol zápis a zkus to znovu.</source>
        <translation>The new wallet could not be saved: the wallet folder cannot be written to (no permission). Allow writing and try again.</translation>
    </message>
    <message>
        <source>Peněženka je zamčená bez posledního uložení. Co se od posledního uložení změnilo, se neuložilo (adresář, záznamy příjemců); bloky, příjmy a platby z té doby peněženka při příštím odemčení znovu načte z blockchainu.</source>
        <translation>The wallet is locked without its last save. What changed since the last save was not kept (address book, recipient records); the wallet reads the blocks, received coins and payments of that time again from the blockchain at the next unlock.</translation>
    </message>
    <message>
        <source>Změna v adresáři čeká na uložení. Použij Zopakovat uložení adresáře.</source>
        <translation>An address book change is waiting to be saved. Use Retry saving the address book.</translation>
    </message>
    <message>
        <source>Adresář se nepodařilo ověřit. Zkus ho znovu načíst.</source>
        <translation>The address book could not be verified. Try loading it again.</translation>
    </message>
    <message>
        <source>Adresář se nepodařilo načíst. Uložené kontakty zůstávají v peněžence.</source>
        <translation>The address book could not be loaded. Saved contacts remain in the wallet.</translation>
    </message>
    <message>
        <source>Nejprve zopakuj uložení předchozí změny adresáře.</source>
        <translation>First retry saving the previous address book change.</translation>
    </message>
    <message>
        <source>Zadej jméno do 80 znaků a celou adresu VORN.</source>
        <translation>Enter a name of up to 80 characters and a complete VORN address.</translation>
    </message>
    <message>
        <source>Tato adresa už je v adresáři. Uprav existující kontakt.</source>
        <translation>This address is already in the address book. Edit the existing contact.</translation>
    </message>
    <message>
        <source>Kontakt se změnil. Znovu načti adresář.</source>
        <translation>The contact has changed. Reload the address book.</translation>
    </message>
    <message>
        <source>Ověřuji adresu příjemce…</source>
        <translation>Verifying the recipient's address…</translation>
    </message>
    <message>
        <source>Kontakt se nepodařilo uložit. Zkontroluj adresu a zkus to znovu.</source>
        <translation>The contact could not be saved. Check the address and try again.</translation>
    </message>
    <message>
        <source>Kontakt je uložený.</source>
        <translation>The contact is saved.</translation>
    </message>
    <message>
        <source>Kontakt je odstraněný.</source>
        <translation>The contact is removed.</translation>
    </message>
    <message>
        <source>Kontakt se nepodařilo odstranit.</source>
        <translation>The contact could not be removed.</translation>
    </message>
    <message>
        <source>Ukládám změnu adresáře…</source>
        <translation>Saving the address book change…</translation>
    </message>
    <message>
        <source>Změna ještě není potvrzená na disku. Nezavírej peněženku a použij Zopakovat uložení adresáře.</source>
        <translation>The change is not yet confirmed on disk. Do not close the wallet and use Retry saving the address book.</translation>
    </message>
    <message>
        <source>Nejprve vyřeš rozpracovanou platbu.</source>
        <translation>Resolve the payment in progress first.</translation>
    </message>
    <message>
        <source>Opravuji historii peněženky…</source>
        <translation>Repairing the wallet history…</translation>
    </message>
    <message>
        <source>Historie byla znovu načtena. Ověřuji zůstatek.</source>
        <translation>The history was reloaded. Verifying the balance.</translation>
    </message>
    <message>
        <source>Opravenou historii nelze uložit.</source>
        <translation>The repaired history cannot be saved.</translation>
    </message>
    <message>
        <source>Oprava historie selhala.</source>
        <translation>Repairing the history failed.</translation>
    </message>
    <message>
        <source>Před opravou se nepodařilo uložit peněženku.</source>
        <translation>The wallet could not be saved before the repair.</translation>
    </message>
    <message>
        <source>Původní výstup Genesis nelze ověřit.</source>
        <translation>The original Genesis output cannot be verified.</translation>
    </message>
    <message>
        <source>Původní výstup Genesis nebyl nalezen. Záznam zůstává zachován.</source>
        <translation>The original Genesis output was not found. The record is kept.</translation>
    </message>
    <message>
        <source>Stav Genesis v blockchainu nelze ověřit.</source>
        <translation>The Genesis state in the blockchain cannot be verified.</translation>
    </message>
    <message>
        <source>Načítám potvrzenou Genesis transakci…</source>
        <translation>Loading the confirmed Genesis transaction…</translation>
    </message>
    <message>
        <source>Potvrzenou Genesis transakci nelze bezpečně ověřit.</source>
        <translation>The confirmed Genesis transaction cannot be verified safely.</translation>
    </message>
    <message>
        <source>Jádro zatím neověřilo vlastnictví převedených Genesis mincí.</source>
        <translation>The engine has not yet verified ownership of the converted Genesis coins.</translation>
    </message>
    <message>
        <source>Genesis transakce byla ověřena a načtena. Ověřuji zůstatek.</source>
        <translation>The Genesis transaction was verified and loaded. Verifying the balance.</translation>
    </message>
    <message>
        <source>Před opravou se nepodařilo zálohovat historii peněženky.</source>
        <translation>The wallet history could not be backed up before the repair.</translation>
    </message>
    <message>
        <source>Opravenou historii nelze ověřit.</source>
        <translation>The repaired history cannot be verified.</translation>
    </message>
    <message>
        <source>Přímé načtení Genesis selhalo.</source>
        <translation>Loading Genesis directly failed.</translation>
    </message>
    <message>
        <source>Nejprve dokonči synchronizaci peněženky.</source>
        <translation>Finish synchronising the wallet first.</translation>
    </message>
    <message>
        <source>Ověřuji původní výstup Genesis…</source>
        <translation>Checking the original Genesis output…</translation>
    </message>
    <message>
        <source>Výstup Genesis není možné bezpečně převést.</source>
        <translation>The Genesis output cannot be converted safely.</translation>
    </message>
    <message>
        <source>Žádný původní dostupný výstup Genesis. Další převod není potřeba.</source>
        <translation>No original Genesis output is available. No further conversion is needed.</translation>
    </message>
    <message>
        <source>Genesis už je potvrzeně utracený. Použij Opravit historii peněženky.</source>
        <translation>Genesis is confirmed as spent. Use Repair wallet history.</translation>
    </message>
    <message>
        <source>Historie Genesis vyžaduje opravu.</source>
        <translation>The Genesis history needs a repair.</translation>
    </message>
    <message>
        <source>Stav původního výstupu Genesis nelze ověřit. Nic nebylo připraveno.</source>
        <translation>The state of the original Genesis output cannot be verified. Nothing was prepared.</translation>
    </message>
    <message>
        <source>Genesis: jádro nevrátilo přesně jednu bezpečnou transakci.</source>
        <translation>Genesis: the engine did not return exactly one safe transaction.</translation>
    </message>
    <message>
        <source>Genesis: nesouhlasí vstup, částka nebo síťový poplatek.</source>
        <translation>Genesis: the input, amount or network fee does not match.</translation>
    </message>
    <message>
        <source>Převod Genesis na vlastní adresu. Ověř částku a poplatek; nic zatím nebylo odesláno.</source>
        <translation>Genesis conversion to your own address. Check the amount and fee; nothing has been sent yet.</translation>
    </message>
    <message>
        <source>Převod Genesis nelze připravit.</source>
        <translation>The Genesis conversion cannot be prepared.</translation>
    </message>
    <message>
        <source>Záznam Genesis nelze ověřit.</source>
        <translation>The Genesis record cannot be verified.</translation>
    </message>
    <message>
        <source>Ověřuji převod Genesis v blockchainu…</source>
        <translation>Checking the Genesis conversion in the blockchain…</translation>
    </message>
    <message>
        <source>Stav převodu Genesis nelze ověřit.</source>
        <translation>The state of the Genesis conversion cannot be verified.</translation>
    </message>
    <message>
        <source>Převod Genesis zatím čeká na potvrzení.</source>
        <translation>The Genesis conversion is still awaiting confirmation.</translation>
    </message>
    <message>
        <source>Původní výstup není potvrzeně utracený. Záznam zůstává zachován.</source>
        <translation>The original output is not confirmed as spent. The record is kept.</translation>
    </message>
    <message>
        <source>Záznam převodu Genesis nelze bezpečně archivovat.</source>
        <translation>The Genesis conversion record cannot be archived safely.</translation>
    </message>
    <message>
        <source>Těžební odměna</source>
        <translation>Mining reward</translation>
    </message>
    <message>
        <source>Příjem</source>
        <translation>Received</translation>
    </message>
    <message>
        <source>Odesláno</source>
        <translation>Sent</translation>
    </message>
    <message>
        <source>Platba selhala</source>
        <translation>Payment failed</translation>
    </message>
    <message>
        <source>Čeká na potvrzení</source>
        <translation>Awaiting confirmation</translation>
    </message>
    <message>
        <source>Záložní záznam příjemce nelze uložit. Historie používá údaje nativního jádra.</source>
        <translation>The backup record of the recipient cannot be saved. The history uses the native engine's data.</translation>
    </message>
    <message>
        <source>Zůstatek se nepodařilo ověřit.</source>
        <translation>The balance could not be verified.</translation>
    </message>
    <message>
        <source>Peněženku se nepodařilo uložit: ve složce peněženky není dost volného místa. Jakmile místo uvolníš, uložení se zopakuje samo.</source>
        <translation>The wallet could not be saved: there is not enough free space in the wallet folder. Once you free some space, the save is retried by itself.</translation>
    </message>
    <message>
        <source>Peněženku se nepodařilo uložit: do složky peněženky nelze zapisovat (chybí oprávnění). Jakmile zápis povolíš, uložení se zopakuje samo.</source>
        <translation>The wallet could not be saved: the wallet folder cannot be written to (no permission). Once you allow writing, the save is retried by itself.</translation>
    </message>
    <message>
        <source>Peněženku se nepodařilo uložit. Uložení se zopakuje samo.</source>
        <translation>The wallet could not be saved. The save is retried by itself.</translation>
    </message>
    <message>
        <source>Genesis už je utracený. Oprav historii peněženky.</source>
        <translation>Genesis is already spent. Repair the wallet history.</translation>
    </message>
    <message>
        <source>Výzva neodpovídá této adrese a síti VORN.</source>
        <translation>The challenge does not match this address and the VORN network.</translation>
    </message>
    <message>
        <source>Podpis je připraven pro přihlášení těžaře.</source>
        <translation>The signature is ready for the miner's login.</translation>
    </message>
    <message>
        <source>Záznam farnosti se nepodařilo otevřít.</source>
        <translation>The parish record could not be opened.</translation>
    </message>
    <message>
        <source>normální</source>
        <translation>normal</translation>
    </message>
    <message>
        <source>varování</source>
        <translation>warning</translation>
    </message>
    <message>
        <source>pozastavená</source>
        <translation>suspended</translation>
    </message>
    <message>
        <source>Záznam farnosti neodpovídá této peněžence nebo neobsahuje platný stav.</source>
        <translation>The parish record does not match this wallet or holds no valid state.</translation>
    </message>
    <message>
        <source>Záznam farnosti načten.</source>
        <translation>Parish record loaded.</translation>
    </message>
    <message>
        <source>Zadej nativní adresu příjemce a kladnou částku s nejvýše osmi desetinnými místy.</source>
        <translation>Enter the recipient's native address and a positive amount with at most eight decimal places.</translation>
    </message>
    <message>
        <source>Zadej adresu příjemce a kladnou částku.</source>
        <translation>Enter the recipient's address and a positive amount.</translation>
    </message>
    <message>
        <source>Nahrávku nelze přiložit. Nahraj ji znovu nebo ji odeber.</source>
        <translation>The recording cannot be attached. Record it again or remove it.</translation>
    </message>
    <message>
        <source>Variabilní symbol musí obsahovat 1 až 10 číslic.</source>
        <translation>The variable symbol must have 1 to 10 digits.</translation>
    </message>
    <message>
        <source>Připravuji platbu a počítám síťový poplatek…</source>
        <translation>Preparing the payment and computing the network fee…</translation>
    </message>
    <message>
        <source>Neplatná adresa VORN.</source>
        <translation>Invalid VORN address.</translation>
    </message>
    <message>
        <source>Oltář potřebuje hlavní příjmovou adresu VORN.</source>
        <translation>The Altar needs a main VORN receiving address.</translation>
    </message>
    <message>
        <source>Pro zprávu nebo zvuk použij hlavní příjmovou adresu VORN.</source>
        <translation>For a message or audio, use the main VORN receiving address.</translation>
    </message>
    <message>
        <source>Variabilní symbol nesouhlasí s adresou příjemce.</source>
        <translation>The variable symbol does not match the recipient's address.</translation>
    </message>
    <message>
        <source>Pro platbu s variabilním symbolem použij hlavní adresu příjemce.</source>
        <translation>For a payment with a variable symbol, use the recipient's main address.</translation>
    </message>
    <message>
        <source>Adresu s variabilním symbolem se nepodařilo vytvořit.</source>
        <translation>The address with the variable symbol could not be created.</translation>
    </message>
    <message>
        <source>Údaje připravené platby se neshodují.</source>
        <translation>The data of the prepared payment do not match.</translation>
    </message>
    <message>
        <source>Částky jednotlivých plateb vrácené jádrem se neshodují.</source>
        <translation>The amounts of the single payments returned by the engine do not match.</translation>
    </message>
    <message>
        <source>Zkontroluj všechny příjemce, částky a poplatek jedné transakce.</source>
        <translation>Check all recipients, amounts and the fee of the one transaction.</translation>
    </message>
    <message>
        <source>Před odesláním ověř příjemce, částku a poplatek.</source>
        <translation>Before sending, check the recipient, amount and fee.</translation>
    </message>
    <message>
        <source>Genesis potřebuje nejprve převod na vlastní adresu. Použij Připravit převod Genesis.</source>
        <translation>Genesis first needs a conversion to your own address. Use Prepare genesis conversion.</translation>
    </message>
    <message>
        <source>Hromadnou platbu nelze sestavit jako jednu transakci. Zkontroluj dostupný zůstatek nebo zkrať seznam.</source>
        <translation>The batch payment cannot be built as one transaction. Check the available balance or shorten the list.</translation>
    </message>
    <message>
        <source>Platbu se nepodařilo připravit. Ověř adresu, spojení a dostupný zůstatek včetně poplatku.</source>
        <translation>The payment could not be prepared. Check the address, the connection and the available balance including the fee.</translation>
    </message>
    <message>
        <source>Platbu nelze sestavit: tato částka by se skládala z tolika drobných příjmů, že by se v jejich kruzích opakovalo příliš mnoho stejných členů. Pošli teď menší částku a zbytek v další platbě.</source>
        <translation>The payment cannot be built: this amount would be made up of so many small received amounts that their rings would repeat too many of the same members. Send a smaller amount now and the rest in a later payment.</translation>
    </message>
    <message>
        <source>Hromadnou platbu nelze sestavit: její součet by se skládal z tolika drobných příjmů, že by se v jejich kruzích opakovalo příliš mnoho stejných členů. Pošli teď méně příjemců nebo menší částky a zbytek v další platbě.</source>
        <translation>The batch payment cannot be built: its total would be made up of so many small received amounts that their rings would repeat too many of the same members. Send fewer recipients or smaller amounts now and the rest in a later payment.</translation>
    </message>
    <message>
        <source>Částka i se síťovým poplatkem je vyšší než zůstatek k odeslání · %1 VORN.</source>
        <translation>The amount with the network fee is more than is available to send · %1 VORN.</translation>
    </message>
    <message>
        <source>Připravuji části velké platby a počítám celkový poplatek…</source>
        <translation>Preparing the parts of a large payment and computing the total fee…</translation>
    </message>
    <message>
        <source>Velkou platbu se nepodařilo připravit.</source>
        <translation>The large payment could not be prepared.</translation>
    </message>
    <message>
        <source>Platba je pro místní záznam příliš velká. Zkus menší částku.</source>
        <translation>The payment is too large for the local record. Try a smaller amount.</translation>
    </message>
    <message>
        <source>Seznam hromadné platby je příliš dlouhý.</source>
        <translation>The batch payment list is too long.</translation>
    </message>
    <message>
        <source>Řádek %1: zadej adresu VORN bez VS a kladnou částku s nejvýše osmi desetinnými místy.</source>
        <translation>Line %1: enter a VORN address without a variable symbol and a positive amount with at most eight decimal places.</translation>
    </message>
    <message>
        <source>Řádek %1: příjemce už je v seznamu.</source>
        <translation>Line %1: the recipient is already in the list.</translation>
    </message>
    <message>
        <source>Celková částka je příliš vysoká.</source>
        <translation>The total amount is too high.</translation>
    </message>
    <message>
        <source>Hromadná platba potřebuje 2 až 100 příjemců.</source>
        <translation>A batch payment needs 2 to 100 recipients.</translation>
    </message>
    <message>
        <source>Ověřuji příjemce a počítám síťový poplatek…</source>
        <translation>Checking the recipients and computing the network fee…</translation>
    </message>
    <message>
        <source>Příjemce %1 nemá platnou adresu VORN bez VS.</source>
        <translation>Recipient %1 has no valid VORN address without a variable symbol.</translation>
    </message>
    <message>
        <source>Adresy příjemců se nepodařilo ověřit.</source>
        <translation>The recipients' addresses could not be verified.</translation>
    </message>
    <message>
        <source>Platbu se nepodařilo bezpečně uložit.</source>
        <translation>The payment could not be saved safely.</translation>
    </message>
    <message>
        <source>Platba byla předána. Uložení zprávy nebo zvuku se dokončí automaticky; původní záznam zůstává zachovaný.</source>
        <translation>The payment was relayed. Saving the message or audio will finish automatically; the original record is kept.</translation>
    </message>
    <message>
        <source>Platba byla předána. Záznam o předání se nepodařilo uzavřít.</source>
        <translation>The payment was relayed. The relay record could not be closed.</translation>
    </message>
    <message>
        <source>Transakce předána uzlu. Čeká na potvrzení v bloku.</source>
        <translation>Transaction handed to the node. Waiting for confirmation in a block.</translation>
    </message>
    <message>
        <source>Heslo nesouhlasí.</source>
        <translation>The password does not match.</translation>
    </message>
    <message>
        <source>Podpis se nepodařilo vytvořit a ověřit. Zkus to znovu.</source>
        <translation>The signature could not be created and verified. Try again.</translation>
    </message>
    <message>
        <source>Předávám podepsanou platbu uzlu…</source>
        <translation>Handing the signed payment to the node…</translation>
    </message>
    <message>
        <source>Uzel platbu zatím neeviduje. Stejnou podepsanou transakci peněženka znovu předá automaticky.</source>
        <translation>The node does not list the payment yet. The wallet hands the same signed transaction over again automatically.</translation>
    </message>
    <message>
        <source>Stav platby zatím nelze ověřit. Záznam zůstává uložený a kontrola pokračuje automaticky.</source>
        <translation>The payment status cannot be verified yet. The record stays saved and the check continues automatically.</translation>
    </message>
    <message>
        <source>Síť transakci eviduje. Peněženka ověřuje místní záznam a použití mincí; kontrola pokračuje automaticky.</source>
        <translation>The network lists the transaction. The wallet is verifying the local record and the use of coins; the check continues automatically.</translation>
    </message>
    <message>
        <source>Ověřuji stav původní transakce v síti…</source>
        <translation>Checking the state of the original transaction on the network…</translation>
    </message>
    <message>
        <source>Uzel platbu přijal. Uložení peněženky ještě není potvrzené; ověření se zopakuje automaticky.</source>
        <translation>The node accepted the payment. Saving the wallet is not confirmed yet; the check repeats automatically.</translation>
    </message>
    <message>
        <source>Uzel platbu přijal, ale peněženku se nepodařilo uložit: ve složce peněženky není dost volného místa. Uvolni místo a použij Zopakovat uložení peněženky.</source>
        <translation>The node accepted the payment, but the wallet could not be saved: there is not enough free space in the wallet folder. Free some space and use Retry saving the wallet.</translation>
    </message>
    <message>
        <source>Uzel platbu přijal, ale peněženku se nepodařilo uložit: do složky peněženky nelze zapisovat (chybí oprávnění). Povol zápis a použij Zopakovat uložení peněženky.</source>
        <translation>The node accepted the payment, but the wallet could not be saved: the wallet folder cannot be written to (no permission). Allow writing and use Retry saving the wallet.</translation>
    </message>
    <message>
        <source>Ukládám peněženku…</source>
        <translation>Saving the wallet…</translation>
    </message>
    <message>
        <source>Uzel zatím nepotvrdil aktivaci stakingu.</source>
        <translation>The node has not yet confirmed the staking activation.</translation>
    </message>
    <message>
        <source>Staking se nepodařilo načíst. Ověř synchronizaci a zkus to znovu.</source>
        <translation>Staking could not be loaded. Check the synchronisation and try again.</translation>
    </message>
    <message>
        <source>Zadej kladnou částku VORN a vyber dobu vkladu.</source>
        <translation>Enter a positive VORN amount and choose a deposit period.</translation>
    </message>
    <message>
        <source>Připravuji stakingovou transakci a počítám poplatek…</source>
        <translation>Preparing the staking transaction and computing the fee…</translation>
    </message>
    <message>
        <source>Jádro nevrátilo úplné údaje transakce.</source>
        <translation>The engine did not return complete transaction data.</translation>
    </message>
    <message>
        <source>Před odesláním ověř údaje stakingové transakce.</source>
        <translation>Before sending, check the staking transaction's data.</translation>
    </message>
    <message>
        <source>Stakingovou transakci se nepodařilo připravit. Ověř synchronizaci a dostupný zůstatek.</source>
        <translation>The staking transaction could not be prepared. Check the synchronisation and the available balance.</translation>
    </message>
    <message>
        <source>Stakingovou transakci nelze sestavit: vklad by se skládal z tolika drobných příjmů, že by se v jejich kruzích opakovalo příliš mnoho stejných členů. Vlož teď menší částku a zbytek v dalším vkladu.</source>
        <translation>The staking transaction cannot be built: the deposit would be made up of so many small received amounts that their rings would repeat too many of the same members. Deposit a smaller amount now and the rest in a later deposit.</translation>
    </message>
    <message>
        <source>Synchronizuji peněženku…</source>
        <translation>Synchronising the wallet…</translation>
    </message>
    <message>
        <source>Ověřuji spojení a stav peněženky…</source>
        <translation>Checking the connection and the wallet state…</translation>
    </message>
    <message>
        <source>Výška hlavní sítě není dostupná.</source>
        <translation>The main network height is not available.</translation>
    </message>
    <message>
        <source>Synchronizace pokračuje…</source>
        <translation>Synchronisation continues…</translation>
    </message>
    <message>
        <source>Výška peněženky není dostupná.</source>
        <translation>The wallet height is not available.</translation>
    </message>
    <message>
        <source>Ověřuji zůstatek peněženky…</source>
        <translation>Verifying wallet balance…</translation>
    </message>
    <message>
        <source>Jádro nevrátilo výsledek synchronizace.</source>
        <translation>The engine returned no synchronisation result.</translation>
    </message>
    <message>
        <source>Synchronizace jádra selhala.</source>
        <translation>The engine's synchronisation failed.</translation>
    </message>
    <message>
        <source>Heslo nesouhlasí. Boží slova zůstávají skrytá.</source>
        <translation>The password does not match. God's Words stay hidden.</translation>
    </message>
    <message>
        <source>Tato peněženka nemá obnovovací frázi.</source>
        <translation>This wallet has no recovery phrase.</translation>
    </message>
    <message>
        <source>Obnovovací frázi se nepodařilo načíst.</source>
        <translation>The recovery phrase could not be loaded.</translation>
    </message>
    <message>
        <source>Adresa s variabilním symbolem je připravená.</source>
        <translation>The address with the variable symbol is ready.</translation>
    </message>
    <message>
        <source>Příjem zpráv a zvuku se zatím nepodařilo zapnout. Peněženka to zkusí znovu automaticky.</source>
        <translation>Reception of messages and audio could not be switched on yet. The wallet will try again automatically.</translation>
    </message>
    <message>
        <source>Příjem zpráv a zvuku je zapnutý pro tuto adresu.</source>
        <translation>Reception of messages and audio is on for this address.</translation>
    </message>
    <message>
        <source>K platbě není dostupná ověřená příloha. Doručení může ještě probíhat.</source>
        <translation>No verified attachment is available for the payment. Delivery may still be in progress.</translation>
    </message>
    <message>
        <source>Přehrávám ověřený zvuk k platbě.</source>
        <translation>Playing the payment's verified audio.</translation>
    </message>
    <message>
        <source>Zvuk k platbě nemá podobu hlasové poznámky, proto se sám nepřehrál. Pustit si ho můžeš ručně.</source>
        <translation>The payment's audio is not shaped like a voice note, so it did not play by itself. You can play it by hand.</translation>
    </message>
    <message>
        <source>Zpráva k platbě byla ověřena a dešifrována.</source>
        <translation>The payment message was verified and decrypted.</translation>
    </message>
    <message>
        <source>Příjemce zatím nemá ověřený příjem příloh nebo služba neodpovídá. Otevření nové peněženky příjem zapne automaticky. Platbu lze připravit znovu po obnovení služby nebo bez přílohy.</source>
        <translation>The recipient has no verified reception of attachments yet, or the service does not answer. Opening the new wallet switches reception on automatically. The payment can be prepared again once the service is back, or without an attachment.</translation>
    </message>
    <message>
        <source>Pro zprávu nebo zvuk k platbě zvol jinou peněženku než tuto.</source>
        <translation>For a message or audio with the payment, choose a wallet other than this one.</translation>
    </message>
    <message>
        <source>Zpráva nebo nahrávka není platná. Zpráva může mít nejvýše 4096 bajtů v UTF-8.</source>
        <translation>The message or recording is not valid. A message may have at most 4096 bytes of UTF-8.</translation>
    </message>
    <message>
        <source>Služba zatím nepodporuje zprávy k platbám. Platba nebyla připravena; zkus to po aktualizaci služby.</source>
        <translation>The service does not support payment messages yet. The payment was not prepared; try again after the service is updated.</translation>
    </message>
    <message>
        <source>Platba byla odeslána. Příloha je bezpečně uložená a její doručení se zopakuje automaticky.</source>
        <translation>The payment was sent. The attachment is stored safely and its delivery repeats automatically.</translation>
    </message>
    <message>
        <source>Doručuji šifrovanou přílohu k platbě…</source>
        <translation>Delivering the payment's encrypted attachment…</translation>
    </message>
    <message>
        <source>Platba byla odeslána a její příloha doručena do schránky příjemce.</source>
        <translation>The payment was sent and its attachment delivered to the recipient's mailbox.</translation>
    </message>
    <message>
        <source>Žádné zprávy ani zvukové přílohy nečekají na doručení.</source>
        <translation>No messages or audio attachments are waiting for delivery.</translation>
    </message>
    <message>
        <source>Rozpracovanou přílohu nelze načíst.</source>
        <translation>The attachment in progress cannot be loaded.</translation>
    </message>
    <message>
        <source>Rozpracovanou přílohu nelze ověřit.</source>
        <translation>The attachment in progress cannot be verified.</translation>
    </message>
    <message>
        <source>Seznam peněženek se nepodařilo ověřit.</source>
        <translation>The wallet list could not be verified.</translation>
    </message>
    <message>
        <source>Nejdřív dokonči nebo zruš rozpracovanou platbu.</source>
        <translation>First finish or cancel the payment in progress.</translation>
    </message>
    <message>
        <source>Poslední změnu peněženky se nepodařilo uložit. Nejdřív ji ulož, nebo zavři knihu a změnu zahoď.</source>
        <translation>The wallet's last change could not be saved. Save it first, or close the book and drop the change.</translation>
    </message>
    <message>
        <source>Vybraná peněženka je připravená k odemčení.</source>
        <translation>The selected wallet is ready to be unlocked.</translation>
    </message>
    <message>
        <source>Výběr peněženky se nepodařilo uložit.</source>
        <translation>The wallet selection could not be saved.</translation>
    </message>
    <message>
        <source>Zkontroluj heslo peněženky.</source>
        <translation>Check the wallet password.</translation>
    </message>
    <message>
        <source>Zadej všech 25 slov nativní zálohy ve správném pořadí.</source>
        <translation>Enter all 25 words of the native backup in the right order.</translation>
    </message>
    <message>
        <source>Vyber záložní soubor a zadej vlastní slova.</source>
        <translation>Choose the backup file and enter your own words.</translation>
    </message>
    <message>
        <source>Vyber záložní soubor mimo složku peněženky.</source>
        <translation>Choose a backup file outside the wallet folder.</translation>
    </message>
    <message>
        <source>Pro novou peněženku nelze vytvořit složku.</source>
        <translation>A folder for the new wallet cannot be created.</translation>
    </message>
    <message>
        <source>Připravuji peněženku…</source>
        <translation>Preparing the wallet…</translation>
    </message>
    <message>
        <source>Záložní soubor se nepodařilo načíst.</source>
        <translation>The backup file could not be loaded.</translation>
    </message>
    <message>
        <source>Místní jádro se nepodařilo otevřít.</source>
        <translation>The local engine could not be opened.</translation>
    </message>
    <message>
        <source>Jádro odmítlo operaci. Zkontroluj slova a vybranou zálohu.</source>
        <translation>The engine refused the operation. Check the words and the chosen backup.</translation>
    </message>
    <message>
        <source>Jádro nevrátilo nativní adresu VORN.</source>
        <translation>The engine returned no native VORN address.</translation>
    </message>
    <message>
        <source>Tuto adresu už máš mezi uloženými peněženkami.</source>
        <translation>You already have this address among your saved wallets.</translation>
    </message>
    <message>
        <source>Záloha neobsahuje nativní peněženku s 25 slovy.</source>
        <translation>The backup does not contain a native wallet with 25 words.</translation>
    </message>
    <message>
        <source>Uložení a kontrola záložního souboru se nezdařily.</source>
        <translation>Saving and checking the backup file failed.</translation>
    </message>
    <message>
        <source>Ověření nové peněženky selhalo.</source>
        <translation>Verifying the new wallet failed.</translation>
    </message>
    <message>
        <source>Stav původní peněženky se změnil. Otevři ji a zkus to znovu.</source>
        <translation>The state of the original wallet has changed. Open it and try again.</translation>
    </message>
    <message>
        <source>Nová peněženka je vybraná.</source>
        <translation>The new wallet is selected.</translation>
    </message>
    <message>
        <source>Vstup do místnosti znovu.</source>
        <translation>Entering the room again.</translation>
    </message>
    <message>
        <source>Počkej chvíli před dalším pokusem.</source>
        <translation>Wait a moment before trying again.</translation>
    </message>
    <message>
        <source>Zpráva obsahuje odkaz nebo telefonní číslo.</source>
        <translation>The message contains a link or a phone number.</translation>
    </message>
    <message>
        <source>Zpráva musí mít 1 až 500 znaků.</source>
        <translation>A message must have 1 to 500 characters.</translation>
    </message>
    <message>
        <source>Se Diriderire se nepodařilo spojit.</source>
        <translation>Could not connect to Diriderira.</translation>
    </message>
    <message>
        <source>Zpráva byla nahlášena.</source>
        <translation>The message was reported.</translation>
    </message>
    <message>
        <source>Ověřený uzel je připravený ke spuštění.</source>
        <translation>The verified node is ready to start.</translation>
    </message>
    <message>
        <source>Vlastní VORN uzel ještě není nainstalovaný.</source>
        <translation>Your own VORN node is not installed yet.</translation>
    </message>
    <message>
        <source>Pro tento systém zatím není ověřený VORN uzel.</source>
        <translation>There is no verified VORN node for this system yet.</translation>
    </message>
    <message>
        <source>Uložený balík uzlu neprošel kontrolou. Stahuji ověřenou náhradu…</source>
        <translation>The stored node package failed its check. Downloading a verified replacement…</translation>
    </message>
    <message>
        <source>Instalace uzlu byla zastavena před aktivací.</source>
        <translation>The node installation was stopped before activation.</translation>
    </message>
    <message>
        <source>Vlastní uzel je vypnutý. Automatické spuštění uzlu je vypnuté.</source>
        <translation>Your own node is off. Starting the node automatically is off.</translation>
    </message>
    <message>
        <source>Automatické spuštění uzlu se nepodařilo uložit.</source>
        <translation>The node's automatic start could not be saved.</translation>
    </message>
    <message>
        <source>Zadej port 1024–65535 a nejvýše 16 adres uzlů.</source>
        <translation>Enter a port from 1024 to 65535 and at most 16 node addresses.</translation>
    </message>
    <message>
        <source>Každý uzel musí mít úplnou HTTP nebo HTTPS adresu bez hesla a fragmentu.</source>
        <translation>Every node needs a complete HTTP or HTTPS address without password and fragment.</translation>
    </message>
    <message>
        <source>Ulož 1 až 16 známých VORN peer adres.</source>
        <translation>Save 1 to 16 known VORN peer addresses.</translation>
    </message>
    <message>
        <source>Nastavení ostatních uzlů se nepodařilo uložit.</source>
        <translation>The settings of the other nodes could not be saved.</translation>
    </message>
    <message>
        <source>Vlastní uzel je ověřený a synchronizovaný. Peněženka používá místní spojení.</source>
        <translation>Your own node is verified and synchronised. The wallet uses the local connection.</translation>
    </message>
    <message>
        <source>Uzel se synchronizuje s ostatními VORN uzly…</source>
        <translation>The node is synchronising with other VORN nodes…</translation>
    </message>
    <message>
        <source>Adresář pro uzel nelze vytvořit.</source>
        <translation>The node's folder cannot be created.</translation>
    </message>
    <message>
        <source>Uzel právě instaluje jiná spuštěná peněženka.</source>
        <translation>Another running wallet is installing the node right now.</translation>
    </message>
    <message>
        <source>Hledám podepsané vydání VORN uzlu na GitHubu…</source>
        <translation>Looking for a signed VORN node release on GitHub…</translation>
    </message>
    <message>
        <source>Seznam uzlů z GitHubu se nepodařilo načíst. Stávající uzel zůstává zachován.</source>
        <translation>The node list from GitHub could not be loaded. The existing node is kept.</translation>
    </message>
    <message>
        <source>Dočasný adresář pro stažení nelze vytvořit.</source>
        <translation>A temporary download folder cannot be created.</translation>
    </message>
    <message>
        <source>Stahuji ověřený VORN uzel…</source>
        <translation>Downloading a verified VORN node…</translation>
    </message>
    <message>
        <source>Stažení uzlu není úplné nebo nesouhlasí podepsaný kontrolní součet.</source>
        <translation>The node download is incomplete or does not match the signed checksum.</translation>
    </message>
    <message>
        <source>Ověřený balík uzlu nelze uložit.</source>
        <translation>The verified node package cannot be saved.</translation>
    </message>
    <message>
        <source>Poškozený balík uzlu se nepodařilo bezpečně nahradit ověřenou kopií.</source>
        <translation>The damaged node package could not be replaced safely with a verified copy.</translation>
    </message>
    <message>
        <source>Balík uzlu nelze zkopírovat do instalačního adresáře.</source>
        <translation>The node package cannot be copied into the installation folder.</translation>
    </message>
    <message>
        <source>Ověřenou instalaci uzlu se nepodařilo dokončit.</source>
        <translation>The verified node installation could not be completed.</translation>
    </message>
    <message>
        <source>Podpis a kontrolní součet uzlu byly ověřeny.</source>
        <translation>The node's signature and checksum were verified.</translation>
    </message>
    <message>
        <source> Předchozí ověřená verze zůstává zachována.</source>
        <translation> The previous verified version is kept.</translation>
    </message>
    <message>
        <source>V systému chybí nástroj tar potřebný pro rozbalení ověřeného uzlu.</source>
        <translation>The system lacks the tar tool needed to unpack the verified node.</translation>
    </message>
    <message>
        <source>Kontroluji soubory uzlu a kompatibilitu systému…</source>
        <translation>Checking the node's files and the system's compatibility…</translation>
    </message>
    <message>
        <source>Pracovní adresář uzlu nelze vytvořit.</source>
        <translation>The node's working folder cannot be created.</translation>
    </message>
    <message>
        <source>Ověřený archiv uzlu nelze přečíst.</source>
        <translation>The verified node archive cannot be read.</translation>
    </message>
    <message>
        <source>Archiv uzlu obsahuje nepovolené cesty nebo odkazy.</source>
        <translation>The node archive contains forbidden paths or links.</translation>
    </message>
    <message>
        <source>Ověřený archiv uzlu se nepodařilo rozbalit.</source>
        <translation>The verified node archive could not be unpacked.</translation>
    </message>
    <message>
        <source>Rozbalený uzel obsahuje nepovolené soubory.</source>
        <translation>The unpacked node contains forbidden files.</translation>
    </message>
    <message>
        <source>Spustitelný soubor uzlu neodpovídá podepsanému vydání.</source>
        <translation>The node's executable does not match the signed release.</translation>
    </message>
    <message>
        <source>Stažený uzel tento systém nepodporuje. Peněženka zůstává dostupná.</source>
        <translation>The downloaded node does not support this system. The wallet stays available.</translation>
    </message>
    <message>
        <source>Datový adresář uzlu nelze vytvořit.</source>
        <translation>The node's data folder cannot be created.</translation>
    </message>
    <message>
        <source>Datový adresář není prázdný nebo jej nelze označit jako VORN mainnet.</source>
        <translation>The data folder is not empty or cannot be marked as VORN mainnet.</translation>
    </message>
    <message>
        <source>Datový adresář patří jiné síti. Nebyl změněn.</source>
        <translation>The data folder belongs to another network. It was not changed.</translation>
    </message>
    <message>
        <source>Volné místní porty uzlu nelze rezervovat.</source>
        <translation>Free local ports for the node cannot be reserved.</translation>
    </message>
    <message>
        <source>Spouštím vlastní VORN uzel…</source>
        <translation>Starting your own VORN node…</translation>
    </message>
    <message>
        <source>Uzel běží. Ověřuji VORN síť a místní spojení…</source>
        <translation>The node is running. Verifying the VORN network and the local connection…</translation>
    </message>
    <message>
        <source>Čekám na místní VORN uzel…</source>
        <translation>Waiting for the local VORN node…</translation>
    </message>
    <message>
        <source>Místní uzel hlásí jinou síť nebo pravidla. Platby přes něj jsou blokované.</source>
        <translation>The local node reports another network or rules. Payments through it are blocked.</translation>
    </message>
    <message>
        <source>Ověřenou aktivní verzi uzlu nelze uložit.</source>
        <translation>The verified active node version cannot be saved.</translation>
    </message>
    <message>
        <source>VORN síť ověřena. Synchronizuji úplná kola s ostatními uzly…</source>
        <translation>VORN network verified. Synchronising complete rounds with other nodes…</translation>
    </message>
    <message>
        <source>Genesis místního uzlu nesouhlasí s VORN mainnet. Uzel nebude použit.</source>
        <translation>The local node's genesis does not match VORN mainnet. The node will not be used.</translation>
    </message>
    <message>
        <source>Nové vydání uzlu se nepodařilo ověřit při spuštění.</source>
        <translation>The new node release could not be verified at start.</translation>
    </message>
    <message>
        <source>Vlastní uzel je vypnutý.</source>
        <translation>Your own node is off.</translation>
    </message>
    <message>
        <source>Uzel se nepodařilo spustit: %1</source>
        <translation>The node could not be started: %1</translation>
    </message>
    <message>
        <source>Uzel se přerušil. Za %1 s jej automaticky spustím znovu.</source>
        <translation>The node stopped. I will start it again automatically in %1 s.</translation>
    </message>
    <message>
        <source>Místní uzel není spuštěn.</source>
        <translation>The local node is not running.</translation>
    </message>
    <message>
        <source>Ověřuji místní uzel a spojení s peery…</source>
        <translation>Checking the local node and the connection to peers…</translation>
    </message>
    <message>
        <source>Sdílení uzlu je vypnuté.</source>
        <translation>Sharing the node is off.</translation>
    </message>
    <message>
        <source>Komunitní VORN peer naslouchá na portu %1.</source>
        <translation>The community VORN peer listens on port %1.</translation>
    </message>
    <message>
        <source>Port komunitního uzlu nelze otevřít.</source>
        <translation>The community node's port cannot be opened.</translation>
    </message>
    <message>
        <source>Místní uzel má jinou síť nebo pravidla.</source>
        <translation>The local node has another network or rules.</translation>
    </message>
    <message>
        <source>Nesouhlasí genesis místního uzlu.</source>
        <translation>The local node's genesis does not match.</translation>
    </message>
    <message>
        <source>Místní hlavička není platná.</source>
        <translation>The local header is not valid.</translation>
    </message>
    <message>
        <source>Čekám na ověřitelného VORN peera. Zkontrolujte adresy a připojení.</source>
        <translation>Waiting for a verifiable VORN peer. Check the addresses and the connection.</translation>
    </message>
    <message>
        <source>Ověřuji a stahuji celá HTP kola…</source>
        <translation>Verifying and downloading complete HTP rounds…</translation>
    </message>
    <message>
        <source>Místní řetězec je ověřený a aktuální.</source>
        <translation>The local chain is verified and up to date.</translation>
    </message>
    <message>
        <source>Společný předek není na hranici úplného HTP kola.</source>
        <translation>The common ancestor is not at the boundary of a complete HTP round.</translation>
    </message>
    <message>
        <source>Nezávisle ověřená práce nebo vrchol řetězce nesouhlasí.</source>
        <translation>The independently verified work or the chain tip does not match.</translation>
    </message>
    <message>
        <source>Peer vrátil neúplné HTP kolo nebo změnil větev.</source>
        <translation>The peer returned an incomplete HTP round or changed the branch.</translation>
    </message>
    <message>
        <source>Větev překročila bezpečné okno 512 kol / 64 MiB.</source>
        <translation>The branch exceeded the safe window of 512 rounds / 64 MiB.</translation>
    </message>
    <message>
        <source>Peer změnil rozpracovanou větev.</source>
        <translation>The peer changed the branch in progress.</translation>
    </message>
    <message>
        <source>Nesouhlasí potvrzení místního zápisu HTP kola.</source>
        <translation>The confirmation of the local HTP round write does not match.</translation>
    </message>
    <message>
        <source>Ověřuji HTP kola: %1 / %2 bloků.</source>
        <translation>Verifying HTP rounds: %1 / %2 blocks.</translation>
    </message>
    <message>
        <source>Odpověď překročila bezpečný limit.</source>
        <translation>The reply exceeded the safe limit.</translation>
    </message>
    <message>
        <source>Uzel neodpověděl včas nebo požadavek odmítl.</source>
        <translation>The node did not answer in time or refused the request.</translation>
    </message>
    <message>
        <source>Nesouhlasí identita záložního uzlu.</source>
        <translation>The fallback node's identity does not match.</translation>
    </message>
    <message>
        <source>Neplatná odpověď uzlu.</source>
        <translation>Invalid node reply.</translation>
    </message>
    <message>
        <source>Místní uzel není připojen.</source>
        <translation>The local node is not connected.</translation>
    </message>
    <message>
        <source>Peer má jinou síť, genesis nebo pravidla.</source>
        <translation>The peer has another network, genesis or rules.</translation>
    </message>
    <message>
        <source>Nahrávku se nepodařilo přehrát.</source>
        <translation>The recording could not be played.</translation>
    </message>
    <message>
        <source>Nepodařilo se vytvořit dočasný adresář pro zvuk.</source>
        <translation>A temporary folder for the audio could not be created.</translation>
    </message>
    <message>
        <source>Povol přístup k mikrofonu v nastavení systému.</source>
        <translation>Allow microphone access in the system settings.</translation>
    </message>
    <message>
        <source>Systém nenašel dostupný mikrofon.</source>
        <translation>The system found no available microphone.</translation>
    </message>
    <message>
        <source>Systém nemá dostupný kodek Opus ani AAC.</source>
        <translation>The system has neither an Opus nor an AAC codec.</translation>
    </message>
    <message>
        <source>Nahrávku se nepodařilo uložit.</source>
        <translation>The recording could not be saved.</translation>
    </message>
    <message>
        <source>Nahrávka je prázdná nebo překročila velikostní limit.</source>
        <translation>The recording is empty or exceeds the size limit.</translation>
    </message>
    <message>
        <source>Zvuk může trvat nejvýše 30 sekund.</source>
        <translation>Audio may last at most 30 seconds.</translation>
    </message>
    <message>
        <source>Vyber místní MP3 soubor.</source>
        <translation>Choose a local MP3 file.</translation>
    </message>
    <message>
        <source>MP3 soubor nelze otevřít.</source>
        <translation>The MP3 file cannot be opened.</translation>
    </message>
    <message>
        <source>MP3 musí být platná nahrávka do 30 sekund a 512 kB.</source>
        <translation>An MP3 must be a valid recording of up to 30 seconds and 512 kB.</translation>
    </message>
    <message>
        <source>MP3 soubor se nepodařilo přiložit.</source>
        <translation>The MP3 file could not be attached.</translation>
    </message>
    <message>
        <source>Nahrávku se nepodařilo uložit k přehrání.</source>
        <translation>The recording could not be saved for playback.</translation>
    </message>
    <message>
        <source>Připojuji se k poolu…</source>
        <translation>Connecting to the pool…</translation>
    </message>
    <message>
        <source>Těžba zastavena.</source>
        <translation>Mining stopped.</translation>
    </message>
    <message>
        <source>V cestě ti stojí peklo. Obnovuji spojení…</source>
        <translation>Hell stands in your way. Reconnecting…</translation>
    </message>
    <message>
        <source>Přihlašuji miner do poolu…</source>
        <translation>Logging the miner in to the pool…</translation>
    </message>
    <message>
        <source>Pool poslal neplatnou odpověď.</source>
        <translation>The pool sent an invalid reply.</translation>
    </message>
    <message>
        <source>Příprava RandomX selhala.</source>
        <translation>Preparing RandomX failed.</translation>
    </message>
    <message>
        <source>Těžba běží</source>
        <translation>Mining is running</translation>
    </message>
    <message>
        <source>Pool poslal neplatný mining job.</source>
        <translation>The pool sent an invalid mining job.</translation>
    </message>
    <message>
        <source>Podíl odmítnut.</source>
        <translation>Share rejected.</translation>
    </message>
    <message>
        <source>Pool odmítl požadavek.</source>
        <translation>The pool refused the request.</translation>
    </message>
    <message>
        <source>Pool nevrátil worker ID.</source>
        <translation>The pool returned no worker ID.</translation>
    </message>
    <message>
        <source>Podíl přijat.</source>
        <translation>Share accepted.</translation>
    </message>
    <message>
        <source>Pool poslal nepodporovaný algoritmus.</source>
        <translation>The pool sent an unsupported algorithm.</translation>
    </message>
    <message>
        <source>Pool poslal nulový target.</source>
        <translation>The pool sent a zero target.</translation>
    </message>
    <message>
        <source>Výkon byl snížen kvůli teplotě.</source>
        <translation>Performance was reduced because of the temperature.</translation>
    </message>
    <message>
        <source>RandomX VM se nepodařilo vytvořit.</source>
        <translation>The RandomX VM could not be created.</translation>
    </message>
    <message>
        <source>Nedostatek paměti pro těžbu.</source>
        <translation>Not enough memory for mining.</translation>
    </message>
    <message>
        <source>Údaje o dostupné paměti nejsou k dispozici. Těžba se nespustila.</source>
        <translation>Data on the available memory is missing. Mining did not start.</translation>
    </message>
    <message>
        <source>Android hlásí nedostatek paměti. Těžba je zastavena.</source>
        <translation>Android reports low memory. Mining is stopped.</translation>
    </message>
    <message>
        <source>Pro RandomX nezbývá dost paměti s rezervou pro systém.</source>
        <translation>Not enough memory is left for RandomX with a reserve for the system.</translation>
    </message>
    <message>
        <source>Android hlásí silné přehřívání. Těžba je zastavena.</source>
        <translation>Android reports strong overheating. Mining is stopped.</translation>
    </message>
    <message>
        <source>Pro celý dataset nezbývá dost paměti. Používám light režim.</source>
        <translation>Not enough memory is left for the full dataset. Using light mode.</translation>
    </message>
    <message>
        <source>Android omezuje výkon kvůli teplotě. Používám light režim při 25 %.</source>
        <translation>Android limits performance because of the temperature. Using light mode at 25 %.</translation>
    </message>
    <message>
        <source>Pro tuto relaci zůstává bezpečnější light režim.</source>
        <translation>The safer light mode stays for this session.</translation>
    </message>
    <message>
        <source>Příprava RandomX selhala; paměť byla uvolněna.</source>
        <translation>Preparing RandomX failed; the memory was freed.</translation>
    </message>
    <message>
        <source>Připravuji RandomX cache…</source>
        <translation>Preparing the RandomX cache…</translation>
    </message>
    <message>
        <source>Parametry RandomX datasetu neodpovídají rx/0.</source>
        <translation>The RandomX dataset parameters do not match rx/0.</translation>
    </message>
    <message>
        <source>Připravuji celý RandomX dataset…</source>
        <translation>Preparing the full RandomX dataset…</translation>
    </message>
    <message>
        <source>JIT není dostupné. Používám interpretovaný výpočet.</source>
        <translation>JIT is not available. Using interpreted computation.</translation>
    </message>
    <message>
        <source>RandomX je připraven.</source>
        <translation>RandomX is ready.</translation>
    </message>
    <message>
        <source>Neplatná místní hlavička.</source>
        <translation>The local header is invalid.</translation>
    </message>
    <message>
        <source>Peer vrátil neplatnou hlavičku.</source>
        <translation>The peer returned an invalid header.</translation>
    </message>
    <message>
        <source>Místní VORN uzel požadavek neověřil.</source>
        <translation>The local VORN node did not verify the request.</translation>
    </message>
    <message>
        <source>Místní VORN uzel požadavek odmítl.</source>
        <translation>The local VORN node refused the request.</translation>
    </message>
    <message>
        <source>Pool na podíl neodpověděl. Obnovuji spojení…</source>
        <translation>The pool did not answer the share. Reconnecting…</translation>
    </message>
    <message>
        <source>V češtině často odděluje tečka před třemi číslicemi tisíce. Pro desetinná místa použij čárku, například 1,5.</source>
        <translation>In Czech a point before three digits often separates thousands. Use a comma for decimals, as in 1,5.</translation>
    </message>
    <message>
        <source>Řádek %1: v češtině často odděluje tečka před třemi číslicemi tisíce. Pro desetinná místa použij čárku, například 1,5.</source>
        <translation>Line %1: in Czech a point before three digits often separates thousands. Use a comma for decimals, as in 1,5.</translation>
    </message>
    <message>
        <source>V angličtině odděluje čárka před třemi číslicemi tisíce. Pro desetinná místa použij tečku, například 1.5.</source>
        <translation>In English a comma before three digits separates thousands. Use a point for decimals, as in 1.5.</translation>
    </message>
    <message>
        <source>Řádek %1: v angličtině odděluje čárka před třemi číslicemi tisíce. Pro desetinná místa použij tečku, například 1.5.</source>
        <translation>Line %1: in English a comma before three digits separates thousands. Use a point for decimals, as in 1.5.</translation>
    </message>
    <message>
        <source>V němčině odděluje tečka před třemi číslicemi tisíce. Pro desetinná místa použij čárku, například 1,5.</source>
        <translation>In German a point before three digits separates thousands. Use a comma for decimals, as in 1,5.</translation>
    </message>
    <message>
        <source>Řádek %1: v němčině odděluje tečka před třemi číslicemi tisíce. Pro desetinná místa použij čárku, například 1,5.</source>
        <translation>Line %1: in German a point before three digits separates thousands. Use a comma for decimals, as in 1,5.</translation>
    </message>
    <message>
        <source>Peněženka je zamčená. Kniha zůstává otevřená.</source>
        <translation>The wallet is locked. The book stays open.</translation>
    </message>
    <message>
        <source>Platba nebyla odeslána: záznam platby nelze uložit, ve složce peněženky není dost volného místa. Uvolni místo na disku a odešli ji znovu.</source>
        <translation>The payment was not sent: its record cannot be saved, there is not enough free space in the wallet folder. Free some disk space and send it again.</translation>
    </message>
    <message>
        <source>Platba nebyla odeslána: záznam platby nelze uložit, do složky peněženky nelze zapisovat (chybí oprávnění). Povol zápis a odešli ji znovu.</source>
        <translation>The payment was not sent: its record cannot be saved, the wallet folder cannot be written to (no permission). Allow writing and send it again.</translation>
    </message>
    <message>
        <source>Platba nebyla odeslána: záznam platby se nepodařilo bezpečně uložit.</source>
        <translation>The payment was not sent: its record could not be saved safely.</translation>
    </message>
    <message>
        <source>Změna adresáře ještě není uložená na disku: ve složce peněženky není dost volného místa. Jakmile místo uvolníš, uložení se zopakuje samo, nebo použij Zopakovat uložení adresáře. Do té doby peněženku nezavírej.</source>
        <translation>The address book change is not yet saved on disk: there is not enough free space in the wallet folder. Once you free some space, the save is retried by itself, or use Retry saving the address book. Until then, do not close the wallet.</translation>
    </message>
    <message>
        <source>Změna adresáře ještě není uložená na disku: do složky peněženky nelze zapisovat (chybí oprávnění). Jakmile zápis povolíš, uložení se zopakuje samo, nebo použij Zopakovat uložení adresáře. Do té doby peněženku nezavírej.</source>
        <translation>The address book change is not yet saved on disk: the wallet folder cannot be written to (no permission). Once you allow writing, the save is retried by itself, or use Retry saving the address book. Until then, do not close the wallet.</translation>
    </message>
    <message>
        <source>Změna adresáře ještě není potvrzená na disku. Uložení se zopakuje samo, nebo použij Zopakovat uložení adresáře. Do té doby peněženku nezavírej.</source>
        <translation>The address book change is not yet confirmed on disk. The save is retried by itself, or use Retry saving the address book. Until then, do not close the wallet.</translation>
    </message>
    <message>
        <source>Volbu jazyka se nepodařilo uložit: ve složce nastavení není dost volného místa. Platí jen do ukončení programu; příště se peněženka spustí v dříve uloženém jazyce.</source>
        <translation>The choice of language could not be saved: there is not enough free space in the settings folder. It holds only until the program ends; the next start is in the language saved before.</translation>
    </message>
    <message>
        <source>Volbu jazyka se nepodařilo uložit: do složky nastavení nelze zapisovat (chybí oprávnění). Platí jen do ukončení programu; příště se peněženka spustí v dříve uloženém jazyce.</source>
        <translation>The choice of language could not be saved: the settings folder cannot be written to (no permission). It holds only until the program ends; the next start is in the language saved before.</translation>
    </message>
    <message>
        <source>Volbu jazyka se nepodařilo uložit. Platí jen do ukončení programu; příště se peněženka spustí v dříve uloženém jazyce.</source>
        <translation>The choice of language could not be saved. It holds only until the program ends; the next start is in the language saved before.</translation>
    </message>
    <message>
        <source>Záložní soubor %1 se nepodařilo uložit: jeho složka neexistuje. Vyber jiné umístění.</source>
        <translation>The backup file %1 could not be saved: its folder does not exist. Choose another location.</translation>
    </message>
    <message>
        <source>Záložní soubor %1 se nepodařilo uložit: ve složce není dost volného místa. Uvolni místo nebo vyber jiné umístění.</source>
        <translation>The backup file %1 could not be saved: there is not enough free space in its folder. Free some space or choose another location.</translation>
    </message>
    <message>
        <source>Záložní soubor %1 se nepodařilo uložit: do složky nelze zapisovat (chybí oprávnění). Vyber jiné umístění.</source>
        <translation>The backup file %1 could not be saved: its folder cannot be written to (no permission). Choose another location.</translation>
    </message>
    <message>
        <source>Záložní soubor %1 se nepodařilo uložit: souborový systém složky nepřijímá některý znak jeho názvu. Vyber jiný název nebo jiné umístění.</source>
        <translation>The backup file %1 could not be saved: the folder's file system does not take a character of its name. Choose another name or another location.</translation>
    </message>
    <message>
        <source>Záložní soubor %1 se po uložení nepodařilo přečíst beze změny. Vyber jiné umístění.</source>
        <translation>The backup file %1 did not read back unchanged after saving. Choose another location.</translation>
    </message>
    <message>
        <source>Zadej vlastní slova (nejvýš 2048 znaků).</source>
        <translation>Enter your own words (at most 2048 characters).</translation>
    </message>
    <message>
        <source>Záložní soubor %1 je symbolický odkaz. Vyber soubor, ne odkaz.</source>
        <translation>The backup file %1 is a symbolic link. Choose a file, not a link.</translation>
    </message>
</context>
<context>
    <name>StakingPage</name>
    <message>
        <source>Aktivace stakingu od bloku %1</source>
        <translation>Staking activation at block %1</translation>
    </message>
    <message>
        <source>Výška hlavní sítě zatím není dostupná.</source>
        <translation>Mainnet height is unavailable.</translation>
    </message>
    <message numerus="yes">
        <source>Do aktivace zbývá %n bloků.</source>
        <translation>
            <numerusform>%n block until activation.</numerusform>
            <numerusform>%n blocks until activation.</numerusform>
        </translation>
    </message>
    <message>
        <source>Počkej na dosynchronizování peněženky.</source>
        <translation>Wait for the wallet to finish synchronizing.</translation>
    </message>
    <message>
        <source>Staking je aktivní.</source>
        <translation>Staking is active.</translation>
    </message>
    <message>
        <source>Načti vklady a ověř dostupnost stakingu.</source>
        <translation>Load deposits and check whether staking is available.</translation>
    </message>
    <message>
        <source>Načíst moje vklady</source>
        <translation>Load my deposits</translation>
    </message>
    <message>
        <source>Nejprve dokonči rozpracovanou platbu v kapitole Odeslat.</source>
        <translation>First complete the payment in the Send chapter.</translation>
    </message>
    <message>
        <source>Nový vklad</source>
        <translation>New deposit</translation>
    </message>
    <message>
        <source>Částka v VORN</source>
        <translation>Amount in VORN</translation>
    </message>
    <message>
        <source>Doba vkladu</source>
        <translation>Deposit term</translation>
    </message>
    <message numerus="yes">
        <source>Doba vkladu · %n dní</source>
        <translation>
            <numerusform>Deposit term · %n day</numerusform>
            <numerusform>Deposit term · %n days</numerusform>
        </translation>
    </message>
    <message>
        <source>Zkontrolovat vklad</source>
        <translation>Review deposit</translation>
    </message>
    <message>
        <source>Moje vklady</source>
        <translation>My deposits</translation>
    </message>
    <message>
        <source>Zatím nemáš žádný vklad.</source>
        <translation>You have no deposits yet.</translation>
    </message>
    <message numerus="yes">
        <source>%1 VORN · %n dní</source>
        <translation>
            <numerusform>%1 VORN · %n day</numerusform>
            <numerusform>%1 VORN · %n days</numerusform>
        </translation>
    </message>
    <message>
        <source>Vybráno</source>
        <translation>Withdrawn</translation>
    </message>
    <message>
        <source>Zkontrolovat výběr</source>
        <translation>Review withdrawal</translation>
    </message>
    <message numerus="yes">
        <source>Vklad · %1 VORN na %n dní</source>
        <translation>
            <numerusform>Deposit · %1 VORN for %n day</numerusform>
            <numerusform>Deposit · %1 VORN for %n days</numerusform>
        </translation>
    </message>
    <message>
        <source>Výběr vkladu · jistina %1 VORN</source>
        <translation>Withdrawal · %1 VORN principal</translation>
    </message>
    <message>
        <source>Síťový poplatek · %1 VORN</source>
        <translation>Network fee · %1 VORN</translation>
    </message>
    <message>
        <source>Při výběru před koncem sjednané doby se odměna nevyplatí.</source>
        <translation>Withdrawing before the end of the term forfeits the reward.</translation>
    </message>
    <message>
        <source>Zopakovat předání transakce</source>
        <translation>Retry submitting this transaction</translation>
    </message>
    <message>
        <source>Potvrdit a odeslat</source>
        <translation>Confirm and send</translation>
    </message>
    <message>
        <source>Zrušit</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>SettingsPage</name>
    <message>
        <source>Aktualizace peněženky</source>
        <translation>Wallet updates</translation>
    </message>
    <message>
        <source>Nainstalovaná verze %1</source>
        <translation>Installed version %1</translation>
    </message>
    <message>
        <source>Automaticky hledat a stahovat aktualizace</source>
        <translation>Automatically check for and download updates</translation>
    </message>
    <message>
        <source>Automaticky hledat aktualizace</source>
        <translation>Check for updates automatically</translation>
    </message>
    <message>
        <source>Zkontrolovat aktualizace</source>
        <translation>Check for updates</translation>
    </message>
    <message>
        <source>Je dostupná verze %1.</source>
        <translation>Version %1 is available.</translation>
    </message>
    <message>
        <source>Otevřít oficiální stažení</source>
        <translation>Open official downloads</translation>
    </message>
    <message>
        <source>Nainstalovat ověřenou aktualizaci</source>
        <translation>Install verified update</translation>
    </message>
    <message>
        <source>Stáhnout ověřenou aktualizaci</source>
        <translation>Download verified update</translation>
    </message>
    <message>
        <source>Spustit peněženku se systémem</source>
        <translation>Start wallet at sign-in</translation>
    </message>
    <message>
        <source>Spustit těžbu po startu peněženky</source>
        <translation>Start mining when the wallet opens</translation>
    </message>
    <message>
        <source>Těžba se spustí i se zamčenou peněženkou. Použije uloženou veřejnou adresu.</source>
        <translation>Mining starts while the wallet stays locked. It uses the saved public address.</translation>
    </message>
    <message>
        <source>Odemkni peněženku jednou, aby se uložila její veřejná adresa pro těžbu.</source>
        <translation>Unlock the wallet once to save its public mining address.</translation>
    </message>
    <message>
        <source>Oznámení a zvuky</source>
        <translation>Notifications and sounds</translation>
    </message>
    <message>
        <source>Upozornit na příchozí platbu</source>
        <translation>Notify me of incoming payments</translation>
    </message>
    <message>
        <source>Zvuk oznámení</source>
        <translation>Notification sound</translation>
    </message>
    <message>
        <source>Vybrat vlastní zvuk</source>
        <translation>Choose a sound file</translation>
    </message>
    <message>
        <source>Vybraný zvuk: vlastní soubor</source>
        <translation>Selected sound: custom file</translation>
    </message>
    <message>
        <source>Vybraný zvuk: VORN</source>
        <translation>Selected sound: VORN</translation>
    </message>
    <message>
        <source>Použít zvuk VORN</source>
        <translation>Use VORN sound</translation>
    </message>
    <message>
        <source>Vyzkoušet oznámení</source>
        <translation>Test notification</translation>
    </message>
    <message>
        <source>Oznámení jsou zobrazena v otevřené desktopové aplikaci. Po ukončení peněženky nejsou doručována.</source>
        <translation>Notifications appear in the running desktop app. They are not delivered after the wallet is closed.</translation>
    </message>
    <message>
        <source>Zvuk (*.wav *.mp3 *.ogg *.flac *.m4a)</source>
        <translation>Audio (*.wav *.mp3 *.ogg *.flac *.m4a)</translation>
    </message>
    <message>
        <source>Automaticky přehrát zvuk nové platby</source>
        <translation>Automatically play sound for new payments</translation>
    </message>
    <message>
        <source>Vlastní VORN uzel</source>
        <translation>Own VORN node</translation>
    </message>
    <message>
        <source>Reklamy</source>
        <translation>Advertisements</translation>
    </message>
    <message>
        <source>Jazyk</source>
        <translation>Language</translation>
    </message>
    <message>
        <source>Povolit snímky obrazovky</source>
        <translation>Allow screenshots</translation>
    </message>
</context>
<context>
    <name>MobileSettings</name>
    <message>
        <source>Oznámení a zvuky</source>
        <translation>Notifications and sounds</translation>
    </message>
    <message>
        <source>Upozornit na příchozí platbu</source>
        <translation>Notify me of incoming payments</translation>
    </message>
    <message>
        <source>Zvuk oznámení</source>
        <translation>Notification sound</translation>
    </message>
    <message>
        <source>Vybrat vlastní zvuk</source>
        <translation>Choose a sound file</translation>
    </message>
    <message>
        <source>Vybraný zvuk: vlastní soubor</source>
        <translation>Selected sound: custom file</translation>
    </message>
    <message>
        <source>Vybraný zvuk: VORN</source>
        <translation>Selected sound: VORN</translation>
    </message>
    <message>
        <source>Vybraný zvuk: systémový</source>
        <translation>Selected sound: system default</translation>
    </message>
    <message>
        <source>Použít zvuk VORN</source>
        <translation>Use VORN sound</translation>
    </message>
    <message>
        <source>Obnovit systémový zvuk</source>
        <translation>Use the system sound</translation>
    </message>
    <message>
        <source>Vyzkoušet oznámení</source>
        <translation>Test notification</translation>
    </message>
    <message>
        <source>Povolit oznámení v Androidu</source>
        <translation>Allow notifications in Android</translation>
    </message>
    <message>
        <source>Zabezpečení peněženky</source>
        <translation>Wallet security</translation>
    </message>
    <message>
        <source>Nejdřív vytvoř nebo obnov peněženku.</source>
        <translation>Create or restore a wallet first.</translation>
    </message>
    <message>
        <source>V Androidu nejdřív zaregistruj otisk nebo jinou silnou biometrii.</source>
        <translation>First register a fingerprint or another strong biometric in Android.</translation>
    </message>
    <message>
        <source>Telefon neposkytuje silnou biometrii pro odemčení peněženky.</source>
        <translation>This phone has no strong biometric available for wallet unlock.</translation>
    </message>
    <message>
        <source>Biometrie je dočasně nedostupná. Zkontroluj zabezpečení telefonu.</source>
        <translation>Biometrics are temporarily unavailable. Check your phone security settings.</translation>
    </message>
    <message>
        <source>Otevřít zabezpečení telefonu</source>
        <translation>Open phone security settings</translation>
    </message>
    <message>
        <source>Vypnout biometrický zámek</source>
        <translation>Turn off biometric lock</translation>
    </message>
    <message>
        <source>Zapnout biometrický zámek</source>
        <translation>Turn on biometric lock</translation>
    </message>
    <message>
        <source>Šifrovaná NFC záloha</source>
        <translation>Encrypted NFC backup</translation>
    </message>
    <message>
        <source>K obnově na jiném telefonu potřebuješ kartu a její samostatné heslo. Pro zápis použij prázdnou NDEF kartu.</source>
        <translation>To restore on another phone, you need the card and its passphrase. Use a blank NDEF card for the backup.</translation>
    </message>
    <message>
        <source>Zálohovat 25 slov na NFC kartu</source>
        <translation>Back up 25 recovery words to NFC</translation>
    </message>
    <message>
        <source>Obnovit peněženku z NFC karty</source>
        <translation>Restore wallet from NFC card</translation>
    </message>
    <message>
        <source>Heslo peněženky</source>
        <translation>Wallet password</translation>
    </message>
    <message>
        <source>Nové heslo peněženky</source>
        <translation>New wallet password</translation>
    </message>
    <message>
        <source>Zopakuj nové heslo</source>
        <translation>Repeat the new password</translation>
    </message>
    <message>
        <source>Heslo ke kartě (alespoň 12 znaků)</source>
        <translation>Card passphrase (at least 12 characters)</translation>
    </message>
    <message>
        <source>Zopakuj heslo ke kartě</source>
        <translation>Repeat the card passphrase</translation>
    </message>
    <message>
        <source>Pokračovat</source>
        <translation>Continue</translation>
    </message>
    <message>
        <source>Zadaná hesla se neshodují.</source>
        <translation>The passwords do not match.</translation>
    </message>
    <message>
        <source>Zrušit</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>ConfessionalPage</name>
    <message>
        <source>Místnost</source>
        <translation>Room</translation>
    </message>
    <message>
        <source>Vstoupit</source>
        <translation>Join</translation>
    </message>
    <message>
        <source>Odejít</source>
        <translation>Leave</translation>
    </message>
    <message>
        <source>%1 · Online %2</source>
        <translation>%1 · Online %2</translation>
    </message>
    <message>
        <source>Nahlásit</source>
        <translation>Report</translation>
    </message>
    <message>
        <source>Veřejná zpráva</source>
        <translation>Public message</translation>
    </message>
    <message>
        <source>Odeslat zprávu</source>
        <translation>Send message</translation>
    </message>
</context>
<context>
    <name>Preferences</name>
    <message>
        <source>Volbu jazyka se nepodařilo uložit: ve složce nastavení není dost volného místa. Platí jen do ukončení programu; příště se peněženka spustí v dříve uloženém jazyce.</source>
        <translation>The choice of language could not be saved: there is not enough free space in the settings folder. It holds only until the program ends; the next start is in the language saved before.</translation>
    </message>
    <message>
        <source>Volbu jazyka se nepodařilo uložit: do složky nastavení nelze zapisovat (chybí oprávnění). Platí jen do ukončení programu; příště se peněženka spustí v dříve uloženém jazyce.</source>
        <translation>The choice of language could not be saved: the settings folder cannot be written to (no permission). It holds only until the program ends; the next start is in the language saved before.</translation>
    </message>
    <message>
        <source>Volbu jazyka se nepodařilo uložit. Platí jen do ukončení programu; příště se peněženka spustí v dříve uloženém jazyce.</source>
        <translation>The choice of language could not be saved. It holds only until the program ends; the next start is in the language saved before.</translation>
    </message>
</context>
<context>
    <name>FilePicker</name>
    <message>
        <source>Přepsat soubor?</source>
        <translation>Overwrite the file?</translation>
    </message>
    <message>
        <source>Soubor %1 už existuje. Přepsat ho?</source>
        <translation>The file %1 already exists. Overwrite it?</translation>
    </message>
    <message>
        <source>Přepsat</source>
        <translation>Overwrite</translation>
    </message>
    <message>
        <source>Zrušit</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>SaveFileDialog</name>
    <message>
        <source>Zadej název souboru.</source>
        <translation>Enter a file name.</translation>
    </message>
    <message>
        <source>Název souboru nesmí být jen z mezer.</source>
        <translation>A file name cannot be only spaces.</translation>
    </message>
    <message>
        <source>Název souboru nesmí obsahovat řídicí znak (například konec řádku).</source>
        <translation>A file name cannot hold a control character (such as a line break).</translation>
    </message>
    <message>
        <source>Soubor musí mít příponu .%1.</source>
        <translation>The file must have the suffix .%1.</translation>
    </message>
    <message>
        <source>%1 je složka. Zadej název souboru.</source>
        <translation>%1 is a folder. Enter a file name.</translation>
    </message>
    <message>
        <source>Složka %1 neexistuje.</source>
        <translation>The folder %1 does not exist.</translation>
    </message>
    <message>
        <source>%1 není složka.</source>
        <translation>%1 is not a folder.</translation>
    </message>
    <message>
        <source>Do složky %1 nelze zapisovat (chybí oprávnění).</source>
        <translation>The folder %1 cannot be written to (no permission).</translation>
    </message>
    <message>
        <source>Ve složce %1 není dost volného místa.</source>
        <translation>There is not enough free space in the folder %1.</translation>
    </message>
    <message>
        <source>Do složky %1 se nepodařilo zapsat.</source>
        <translation>The folder %1 could not be written to.</translation>
    </message>
    <message>
        <source>Nahoru</source>
        <translation>Up</translation>
    </message>
    <message>
        <source>Nadřazená složka</source>
        <translation>Parent folder</translation>
    </message>
    <message>
        <source>Složka</source>
        <translation>Folder</translation>
    </message>
    <message>
        <source>Název souboru</source>
        <translation>File name</translation>
    </message>
    <message>
        <source>Filtr</source>
        <translation>Filter</translation>
    </message>
    <message>
        <source>Uložit</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>Zrušit</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Název souboru je příliš dlouhý: nejvýš %1 bajtů i s příponou .%2.</source>
        <translation>The file name is too long: at most %1 bytes, the extension .%2 included.</translation>
    </message>
    <message>
        <source>Název souboru je příliš dlouhý: nejvýš %1 bajtů.</source>
        <translation>The file name is too long: at most %1 bytes.</translation>
    </message>
    <message>
        <source>%1 je symbolický odkaz. Vyber soubor, ne odkaz.</source>
        <translation>%1 is a symbolic link. Choose a file, not a link.</translation>
    </message>
    <message>
        <source>Souborový systém složky %1 nepřijímá některý znak názvu. Zadej jiný název.</source>
        <translation>The file system of the folder %1 does not take a character of the name. Enter another name.</translation>
    </message>
</context>
</TS>
