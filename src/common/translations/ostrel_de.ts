<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de">
<context>
    <name>command_line</name>
    <message>
        <source>yes</source>
        <translation>ja</translation>
    </message>
    <message>
        <source>no</source>
        <translation>nein</translation>
    </message>
    <message>
        <source>Produce help message</source>
        <translation>Hilfetext anzeigen</translation>
    </message>
    <message>
        <source>Output version information</source>
        <translation>Versionsangaben ausgeben</translation>
    </message>
</context>
<context>
    <name>wallet_args</name>
    <message>
        <source>Usage:</source>
        <translation>Aufruf:</translation>
    </message>
    <message>
        <source>Logging to %s</source>
        <translation>Protokoll in %s</translation>
    </message>
</context>
</TS>
