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
</TS>
