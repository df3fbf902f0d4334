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
</TS>
