<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="cs_CZ" sourcelanguage="cs">
<context>
    <name>NativePage</name>
    <message numerus="yes">
        <source>%n příjemců</source>
        <translation>
            <numerusform>%n příjemce</numerusform>
            <numerusform>%n příjemci</numerusform>
            <numerusform>%n příjemců</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n příjemců · 1 transakce
Celkem · %1 VORN
Síťový poplatek · %2 VORN</source>
        <translation>
            <numerusform>%n příjemce · 1 transakce
Celkem · %1 VORN
Síťový poplatek · %2 VORN</numerusform>
            <numerusform>%n příjemci · 1 transakce
Celkem · %1 VORN
Síťový poplatek · %2 VORN</numerusform>
            <numerusform>%n příjemců · 1 transakce
Celkem · %1 VORN
Síťový poplatek · %2 VORN</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Platba se odešle jako %n transakcí. Částka i poplatek výše jsou součtem všech částí.</source>
        <translation>
            <numerusform>Platba se odešle jako %n transakce. Částka i poplatek výše jsou součtem všech částí.</numerusform>
            <numerusform>Platba se odešle jako %n transakce. Částka i poplatek výše jsou součtem všech částí.</numerusform>
            <numerusform>Platba se odešle jako %n transakcí. Částka i poplatek výše jsou součtem všech částí.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Do běžného odemčení zbývá %n bloků</source>
        <translation>
            <numerusform>Do běžného odemčení zbývá %n blok</numerusform>
            <numerusform>Do běžného odemčení zbývají %n bloky</numerusform>
            <numerusform>Do běžného odemčení zbývá %n bloků</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Synchronizace · %1 % · Zbývá %n bloků</source>
        <translation>
            <numerusform>Synchronizace · %1 % · Zbývá %n blok</numerusform>
            <numerusform>Synchronizace · %1 % · Zbývají %n bloky</numerusform>
            <numerusform>Synchronizace · %1 % · Zbývá %n bloků</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Farnost · %1
Čeká na potvrzení · %n dokladů
Karma · %2   Aura · %3/7
Strážce brány · %4
Dostupný příděl · %5 VORN</source>
        <translation>
            <numerusform>Farnost · %1
Čeká na potvrzení · %n doklad
Karma · %2   Aura · %3/7
Strážce brány · %4
Dostupný příděl · %5 VORN</numerusform>
            <numerusform>Farnost · %1
Čeká na potvrzení · %n doklady
Karma · %2   Aura · %3/7
Strážce brány · %4
Dostupný příděl · %5 VORN</numerusform>
            <numerusform>Farnost · %1
Čeká na potvrzení · %n dokladů
Karma · %2   Aura · %3/7
Strážce brány · %4
Dostupný příděl · %5 VORN</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>MiningPage</name>
    <message numerus="yes">
        <source>Skutečný režim: %1 · %2 · %n vláken · limit %3 %</source>
        <translation>
            <numerusform>Skutečný režim: %1 · %2 · %n vlákno · limit %3 %</numerusform>
            <numerusform>Skutečný režim: %1 · %2 · %n vlákna · limit %3 %</numerusform>
            <numerusform>Skutečný režim: %1 · %2 · %n vláken · limit %3 %</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>StakingPage</name>
    <message numerus="yes">
        <source>Do aktivace zbývá %n bloků.</source>
        <translation>
            <numerusform>Do aktivace zbývá %n blok.</numerusform>
            <numerusform>Do aktivace zbývají %n bloky.</numerusform>
            <numerusform>Do aktivace zbývá %n bloků.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Doba vkladu · %n dní</source>
        <translation>
            <numerusform>Doba vkladu · %n den</numerusform>
            <numerusform>Doba vkladu · %n dny</numerusform>
            <numerusform>Doba vkladu · %n dní</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1 VORN · %n dní</source>
        <translation>
            <numerusform>%1 VORN · %n den</numerusform>
            <numerusform>%1 VORN · %n dny</numerusform>
            <numerusform>%1 VORN · %n dní</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Vklad · %1 VORN na %n dní</source>
        <translation>
            <numerusform>Vklad · %1 VORN na %n den</numerusform>
            <numerusform>Vklad · %1 VORN na %n dny</numerusform>
            <numerusform>Vklad · %1 VORN na %n dní</numerusform>
        </translation>
    </message>
</context>
</TS>
