<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr">
<context>
    <name>command_line</name>
    <message>
        <source>yes</source>
        <translation>oui</translation>
    </message>
    <message>
        <source>no</source>
        <translation>non</translation>
    </message>
    <message>
        <source>Produce help message</source>
        <translation>Afficher l’aide</translation>
    </message>
    <message>
        <source>Output version information</source>
        <translation>Afficher la version</translation>
    </message>
</context>
<context>
    <name>wallet_args</name>
    <message>
        <source>Usage:</source>
        <translation>Utilisation :</translation>
    </message>
    <message>
        <source>Logging to %s</source>
        <translation>Journal dans %s</translation>
    </message>
</context>
</TS>
