<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_GB" sourcelanguage="cs">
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
    <message>
        <source>Skutečný režim: %1 · %2 · %3 vláken · limit %4 %</source>
        <translation>Actual mode: %1 · %2 · %3 threads · limit %4 %</translation>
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
    <message>
        <source>Do aktivace zbývá bloků %1.</source>
        <translation>%1 blocks until activation.</translation>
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
    <message>
        <source>Doba vkladu · %1 dní</source>
        <translation>Deposit term · %1 days</translation>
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
    <message>
        <source>%1 VORN · %2 dní</source>
        <translation>%1 VORN · %2 days</translation>
    </message>
    <message>
        <source>Vybráno</source>
        <translation>Withdrawn</translation>
    </message>
    <message>
        <source>Zkontrolovat výběr</source>
        <translation>Review withdrawal</translation>
    </message>
    <message>
        <source>Vklad · %1 VORN na %2 dní</source>
        <translation>Deposit · %1 VORN for %2 days</translation>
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
</TS>
