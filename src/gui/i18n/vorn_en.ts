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
</TS>
