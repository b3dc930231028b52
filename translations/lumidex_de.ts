<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>Companion</name>
    <message>
        <source>FILE [--size N] PICTURE_OR_FOLDER...</source>
        <translation>DATEI [--size N] BILD_ODER_ORDNER...</translation>
    </message>
    <message>
        <source>Stores the thumbnail of every picture named, and of every picture in the folders named
(walked with their subfolders, in name order), in the catalogue FILE at size class N.
A picture already stored at that size class is rewritten, as the window&apos;s Store does;
files that cannot be read as pictures are skipped, and the summary says why.
Pictures are written in batches of %1, each batch completely or not at all.

Options:
  --size N     size class: the longer side of the thumbnail in pixels (default 100)
  -h, --help   show this help

Exit status: 0 when every file was stored, 3 when some were skipped, 1 when none could
be stored or the run failed, 2 for a wrong command line.</source>
        <translation>Speichert das Miniaturbild jedes genannten Bildes und jedes Bildes in den genannten Ordnern
(samt Unterordnern, nach Namen geordnet) im Katalog DATEI in der Größenklasse N.
Ein Bild, das in dieser Größenklasse schon gespeichert ist, wird neu geschrieben, wie es
„Speichern“ im Fenster tut; Dateien, die sich nicht als Bild lesen lassen, werden
übersprungen, und die Zusammenfassung nennt den Grund.
Bilder werden in Stapeln zu %1 geschrieben, jeder Stapel ganz oder gar nicht.

Optionen:
  --size N     Größenklasse: die längere Seite des Miniaturbilds in Pixeln (Vorgabe 100)
  -h, --help   diese Hilfe zeigen

Rückgabewert: 0, wenn jede Datei gespeichert wurde, 3, wenn einige übersprungen wurden,
1, wenn keine gespeichert werden konnte oder der Lauf scheiterte, 2 bei falscher
Befehlszeile.</translation>
    </message>
    <message>
        <source>Added %1, rewritten %2, skipped %3 at size class %4 in %5.</source>
        <translation>Hinzugefügt %1, neu geschrieben %2, übersprungen %3 in Größenklasse %4 in %5.</translation>
    </message>
    <message>
        <source>  skipped %1: %2</source>
        <translation>  übersprungen %1: %2</translation>
    </message>
    <message>
        <source>Stopped; the pictures counted above are stored, the next %1 may or may not be, the rest are not.</source>
        <translation>Abgebrochen; die oben gezählten Bilder sind gespeichert, die nächsten %1 vielleicht, die übrigen nicht.</translation>
    </message>
    <message>
        <source>Stopped; the pictures counted above are stored, the rest are not.</source>
        <translation>Abgebrochen; die oben gezählten Bilder sind gespeichert, die übrigen nicht.</translation>
    </message>
    <message>
        <source>size class</source>
        <translation>Größenklasse</translation>
    </message>
    <message>
        <source>--size is given %1 times; give one size class per run</source>
        <translation>--size ist %1-mal angegeben; geben Sie eine Größenklasse je Lauf an</translation>
    </message>
    <message>
        <source>--size %1: a size class is a whole number from 1 to 32767</source>
        <translation>--size %1: eine Größenklasse ist eine ganze Zahl von 1 bis 32767</translation>
    </message>
    <message>
        <source>skipped %1: %2</source>
        <translation>übersprungen %1: %2</translation>
    </message>
    <message>
        <source>added </source>
        <translation>hinzugefügt </translation>
    </message>
    <message>
        <source>rewritten </source>
        <translation>neu geschrieben </translation>
    </message>
    <message>
        <source>FILE</source>
        <translation>DATEI</translation>
    </message>
    <message>
        <source>Checks that FILE is a sound catalogue: SQLite&apos;s integrity check of every page, then the
catalogue format (application id, tables and columns, every other schema object such as
an index, trigger, view or table, format version). A catalogue on a server is checked
the same way: its tables with their columns, types, defaults, keys and indexes, and no
other relation in its schema, no trigger, rule or policy on its tables. Opens FILE
read-only and never changes it; temporary files that killed copies to FILE left beside
it are removed. Exit status 0 for a sound catalogue, 1 otherwise.

Options:
  -h, --help   show this help</source>
        <translation>Prüft, ob DATEI ein intakter Katalog ist: die Integritätsprüfung von SQLite über jede
Seite, dann das Katalogformat (Anwendungskennung, Tabellen und Spalten, jedes andere
Schemaobjekt wie Index, Trigger, Sicht oder Tabelle, Formatversion). Ein Katalog auf
einem Server wird ebenso geprüft: seine Tabellen mit Spalten, Typen, Vorgabewerten,
Schlüsseln und Indizes, und keine andere Relation in seinem Schema, kein Trigger, keine
Regel und keine Richtlinie auf seinen Tabellen. Öffnet DATEI nur lesend und ändert sie
nie; temporäre Dateien, die abgebrochene Kopien nach DATEI daneben hinterließen, werden
entfernt. Rückgabewert 0 für einen intakten Katalog, sonst 1.

Optionen:
  -h, --help   diese Hilfe zeigen</translation>
    </message>
    <message>
        <source>%1: a sound catalogue.</source>
        <translation>%1: ein intakter Katalog.</translation>
    </message>
    <message>
        <source>%1: DAMAGED: the integrity check found faults; keep a copy before anything writes to it.</source>
        <translation>%1: BESCHÄDIGT: die Integritätsprüfung fand Fehler; bewahren Sie eine Kopie auf, bevor irgendetwas hineinschreibt.</translation>
    </message>
    <message>
        <source>%1: INCOMPLETE COPY: a copy into it stopped before it finished, so nothing opens it; remove its tables and copy again.</source>
        <translation>%1: UNVOLLSTÄNDIGE KOPIE: eine Kopie dorthin brach vor ihrem Ende ab, daher öffnet ihn nichts; entfernen Sie seine Tabellen und kopieren Sie erneut.</translation>
    </message>
    <message>
        <source>%1: NOT A CATALOGUE%2.</source>
        <translation>%1: KEIN KATALOG%2.</translation>
    </message>
    <message>
        <source>%1: could not be checked: %2</source>
        <translation>%1: konnte nicht geprüft werden: %2</translation>
    </message>
    <message>
        <source>%1 does not exist</source>
        <translation>%1 existiert nicht</translation>
    </message>
    <message>
        <source>ok</source>
        <translation>in Ordnung</translation>
    </message>
    <message>
        <source>FAILED</source>
        <translation>FEHLGESCHLAGEN</translation>
    </message>
    <message>
        <source>SOURCE DESTINATION</source>
        <translation>QUELLE ZIEL</translation>
    </message>
    <message>
        <source>Copies every record of the catalogue SOURCE into a new catalogue DESTINATION, keeping
each record&apos;s ID, the order and every byte. Either may be a file or the address of a
catalogue on a PostgreSQL server (postgresql://...). DESTINATION must not exist yet: a
file is refused, and so is a schema that holds anything.

The copy is of SOURCE as it was when the copy began: SOURCE is read in one read-only
transaction (on a server, of REPEATABLE READ isolation), so records that another program
adds, changes or deletes meanwhile are not copied, nor left out part-way. Programs that
write to a SOURCE file meanwhile wait for the copy, or are told the file is in use.

The records go over in batches, each read back and compared before the next. A file
copy appears only when it is whole. A copy that fails removes what it made; one that is
killed leaves a hidden temporary file, which the next copy or check of that destination
removes, or a catalogue on a server that &apos;lumidex-catalogue check&apos; calls an incomplete
copy and that nothing opens.

Options:
  -h, --help   show this help</source>
        <translation>Kopiert jeden Datensatz des Katalogs QUELLE in einen neuen Katalog ZIEL und behält dabei
die ID jedes Datensatzes, die Reihenfolge und jedes Byte. Beide können eine Datei oder
die Adresse eines Katalogs auf einem PostgreSQL-Server sein (postgresql://...). ZIEL
darf noch nicht existieren: eine Datei wird abgelehnt, ebenso ein Schema, das etwas
enthält.

Kopiert wird QUELLE so, wie sie zu Beginn der Kopie war: QUELLE wird in einer einzigen
Lesetransaktion gelesen (auf einem Server mit der Isolation REPEATABLE READ), daher
werden Datensätze, die ein anderes Programm inzwischen hinzufügt, ändert oder löscht,
weder kopiert noch halb ausgelassen. Programme, die inzwischen in eine QUELL-Datei
schreiben, warten auf die Kopie oder erfahren, dass die Datei in Gebrauch ist.

Die Datensätze gehen in Stapeln hinüber, jeder wird zurückgelesen und verglichen, bevor
der nächste folgt. Eine Dateikopie erscheint erst, wenn sie vollständig ist. Eine
fehlgeschlagene Kopie entfernt, was sie angelegt hat; eine abgebrochene hinterlässt eine
versteckte temporäre Datei, die die nächste Kopie oder Prüfung dieses Ziels entfernt,
oder einen Katalog auf einem Server, den &apos;lumidex-catalogue check&apos; eine unvollständige
Kopie nennt und den nichts öffnet.

Optionen:
  -h, --help   diese Hilfe zeigen</translation>
    </message>
    <message>
        <source>a catalogue name is empty; name both catalogues</source>
        <translation>ein Katalogname ist leer; nennen Sie beide Kataloge</translation>
    </message>
    <message>
        <source>FILE DIR</source>
        <translation>DATEI ORDNER</translation>
    </message>
    <message>
        <source>Writes the thumbnail of every record of the catalogue FILE into the folder DIR (made if
missing) as a picture file named &lt;ID&gt;-&lt;picture name&gt;-&lt;size class&gt;.&lt;jpg|png&gt;, so that
every record gives its own file. A file of that name in DIR is replaced; so is a symlink
of that name, and what it points to is left as it is.

Options:
  -h, --help   show this help</source>
        <translation>Schreibt das Miniaturbild jedes Datensatzes des Katalogs DATEI in den Ordner ORDNER
(angelegt, wenn er fehlt) als Bilddatei namens &lt;ID&gt;-&lt;Bildname&gt;-&lt;Größenklasse&gt;.&lt;jpg|png&gt;,
sodass jeder Datensatz eine eigene Datei ergibt. Eine Datei dieses Namens in ORDNER
wird ersetzt, ebenso ein symbolischer Link dieses Namens; sein Ziel bleibt, wie es ist.

Optionen:
  -h, --help   diese Hilfe zeigen</translation>
    </message>
    <message>
        <source>cannot make the folder %1</source>
        <translation>der Ordner %1 kann nicht angelegt werden</translation>
    </message>
    <message>
        <source>  record %1 (%2) has no thumbnail</source>
        <translation>  Datensatz %1 (%2) hat kein Miniaturbild</translation>
    </message>
    <message>
        <source>its stored size class is not a number a thumbnail can be made at</source>
        <translation>seine gespeicherte Größenklasse ist keine Zahl, in der sich ein Miniaturbild herstellen lässt</translation>
    </message>
    <message>
        <source>cannot write %1: %2</source>
        <translation>%1 kann nicht geschrieben werden: %2</translation>
    </message>
    <message>
        <source>the folder cannot be made</source>
        <translation>der Ordner kann nicht angelegt werden</translation>
    </message>
    <message>
        <source>FILE [--name TEXT] [--size N] [--json]</source>
        <translation>DATEI [--name TEXT] [--size N] [--json]</translation>
    </message>
    <message>
        <source>Shows the records of the catalogue FILE in record order, one line each: ID, size class,
width x height, image date, thumbnail date, image name.

Options:
  --name TEXT  only the records whose image name is exactly TEXT
  --size N     only the records of size class N
  --json       a JSON array of objects instead, one per record
  -h, --help   show this help</source>
        <translation>Zeigt die Datensätze des Katalogs DATEI in Datensatzreihenfolge, je eine Zeile: ID,
Größenklasse, Breite x Höhe, Bilddatum, Miniaturbilddatum, Bildname.

Optionen:
  --name TEXT  nur die Datensätze, deren Bildname genau TEXT ist
  --size N     nur die Datensätze der Größenklasse N
  --json       stattdessen ein JSON-Array von Objekten, eines je Datensatz
  -h, --help   diese Hilfe zeigen</translation>
    </message>
    <message>
        <source>image name</source>
        <translation>Bildname</translation>
    </message>
    <message>
        <source>JSON output</source>
        <translation>JSON-Ausgabe</translation>
    </message>
    <message>
        <source>--size %1: not a whole number from -32768 to 32767</source>
        <translation>--size %1: keine ganze Zahl von -32768 bis 32767</translation>
    </message>
    <message>
        <source>Makes FILE an empty catalogue, ready for &apos;lumidex-catalogue add&apos; and for the window&apos;s
File, Open. Refuses a FILE that already exists, whatever it holds. FILE may also be the
address of a database on a PostgreSQL server (postgresql://...): the tables are then made
in its schema, which must hold nothing yet.

Options:
  -h, --help   show this help</source>
        <translation>Macht DATEI zu einem leeren Katalog, bereit für &apos;lumidex-catalogue add&apos; und für
Datei, Öffnen im Fenster. Lehnt eine DATEI ab, die schon existiert, was immer sie
enthält. DATEI kann auch die Adresse einer Datenbank auf einem PostgreSQL-Server sein
(postgresql://...): die Tabellen werden dann in ihrem Schema angelegt, das noch nichts
enthalten darf.

Optionen:
  -h, --help   diese Hilfe zeigen</translation>
    </message>
    <message>
        <source>Made the empty catalogue %1</source>
        <translation>Leerer Katalog %1 angelegt</translation>
    </message>
    <message>
        <source>%1 already exists; choose a new file name</source>
        <translation>%1 existiert schon; wählen Sie einen neuen Dateinamen</translation>
    </message>
    <message>
        <source>cannot make %1: the folder %2 does not exist</source>
        <translation>%1 kann nicht angelegt werden: der Ordner %2 existiert nicht</translation>
    </message>
    <message>
        <source>the file name is empty; name the catalogue to make</source>
        <translation>der Dateiname ist leer; nennen Sie den anzulegenden Katalog</translation>
    </message>
    <message>
        <source>no temporary name is free in its folder</source>
        <translation>in seinem Ordner ist kein temporärer Name frei</translation>
    </message>
    <message>
        <source>the folder %1 cannot be read: %2</source>
        <translation>der Ordner %1 kann nicht gelesen werden: %2</translation>
    </message>
    <message>
        <source>the folder %1 is empty, as the mount point of a disk that is not mounted is (remove the empty folder if its pictures are gone)</source>
        <translation>der Ordner %1 ist leer, wie es der Einhängepunkt eines nicht eingehängten Datenträgers ist (entfernen Sie den leeren Ordner, wenn seine Bilder fort sind)</translation>
    </message>
    <message>
        <source>the folder %1 is missing from %2, where disks are mounted</source>
        <translation>der Ordner %1 fehlt in %2, wo Datenträger eingehängt werden</translation>
    </message>
    <message>
        <source>the folder %1 is gone</source>
        <translation>der Ordner %1 ist fort</translation>
    </message>
    <message>
        <source>%1 cannot be opened: %2</source>
        <translation>%1 kann nicht geöffnet werden: %2</translation>
    </message>
    <message>
        <source>the link %1 on the way leads nowhere</source>
        <translation>der Link %1 auf dem Weg führt ins Leere</translation>
    </message>
    <message>
        <source>%1 is no longer a folder</source>
        <translation>%1 ist kein Ordner mehr</translation>
    </message>
    <message>
        <source>it is on the disk that /etc/fstab mounts at %1, which is not mounted</source>
        <translation>es liegt auf dem Datenträger, den /etc/fstab unter %1 einhängt, und dieser ist nicht eingehängt</translation>
    </message>
    <message>
        <source>the picture is gone</source>
        <translation>das Bild ist fort</translation>
    </message>
    <message>
        <source>it appeared while it was being checked</source>
        <translation>es erschien, während es geprüft wurde</translation>
    </message>
    <message>
        <source>its link cannot be read</source>
        <translation>sein Link kann nicht gelesen werden</translation>
    </message>
    <message>
        <source>it is one of too many links in a row</source>
        <translation>es ist einer von zu vielen Links hintereinander</translation>
    </message>
    <message>
        <source>a link to %1: %2</source>
        <translation>ein Link auf %1: %2</translation>
    </message>
    <message>
        <source>no thumbnail</source>
        <translation>kein Miniaturbild</translation>
    </message>
    <message>
        <source>Records to delete must be visited in record order.</source>
        <translation>Zu löschende Datensätze müssen in Datensatzreihenfolge besucht werden.</translation>
    </message>
    <message>
        <source>The records of the catalogue moved while it was read; nothing more is changed.</source>
        <translation>Die Datensätze des Katalogs haben sich beim Lesen verschoben; es wird nichts mehr geändert.</translation>
    </message>
    <message>
        <source>--name-like PATTERN</source>
        <translation>--name-like MUSTER</translation>
    </message>
    <message>
        <source>only records whose whole name matches: * any characters (also /),</source>
        <translation>nur Datensätze, deren ganzer Name passt: * beliebige Zeichen (auch /),</translation>
    </message>
    <message>
        <source>? one character, [abc] or [a-z] one of a set, [!abc] none of them;</source>
        <translation>? ein Zeichen, [abc] oder [a-z] eines aus einer Menge, [!abc] keines davon;</translation>
    </message>
    <message>
        <source>write [[] [*] [?] for the characters themselves</source>
        <translation>schreiben Sie [[] [*] [?] für die Zeichen selbst</translation>
    </message>
    <message>
        <source>--name PATTERN</source>
        <translation>--name MUSTER</translation>
    </message>
    <message>
        <source>the old spelling of --name-like, still a pattern here; deprecated,</source>
        <translation>die alte Schreibweise von --name-like, hier noch ein Muster; veraltet,</translation>
    </message>
    <message>
        <source>as &apos;list --name&apos; takes the exact name: write --name-like instead</source>
        <translation>da &apos;list --name&apos; den genauen Namen nimmt: schreiben Sie stattdessen --name-like</translation>
    </message>
    <message>
        <source>--size N</source>
        <translation>--size N</translation>
    </message>
    <message>
        <source>only the records of size class N</source>
        <translation>nur die Datensätze der Größenklasse N</translation>
    </message>
    <message>
        <source>--name-like (or its old spelling --name) and --size may each be given once</source>
        <translation>--name-like (oder seine alte Schreibweise --name) und --size dürfen je einmal angegeben werden</translation>
    </message>
    <message>
        <source>--%1 %2: a &apos;[&apos; opens a set of characters that no &apos;]&apos; closes, or the set is not valid; write [[] for a bracket itself</source>
        <translation>--%1 %2: ein &apos;[&apos; öffnet eine Zeichenmenge, die kein &apos;]&apos; schließt, oder die Menge ist ungültig; schreiben Sie [[] für eine Klammer selbst</translation>
    </message>
    <message>
        <source>name pattern</source>
        <translation>Namensmuster</translation>
    </message>
    <message>
        <source>name pattern (old spelling)</source>
        <translation>Namensmuster (alte Schreibweise)</translation>
    </message>
    <message>
        <source>FILE [--deep] [--prune] [--dry-run]</source>
        <translation>DATEI [--deep] [--prune] [--dry-run]</translation>
    </message>
    <message>
        <source>Finds the stale records of the catalogue FILE as &apos;stale&apos; does and stores their pictures
again by the rules of &apos;add&apos;: same fields, dates and thumbnail bytes, the first record of
the picture at that size class rewritten. Records of pictures that are gone are kept
unless --prune is given. Writes go in batches of %1, each completely or not at all, so
an interrupted refresh leaves a sound catalogue; run it again to finish.
The summary counts the records refreshed, pruned, unchanged, failed and unreachable
(pictures out of reach, which are not checked, see &apos;stale&apos;); exit status 0 when every
record was checked and none failed, 3 when some were unreachable and none failed, 1
when some failed.

Options:
  --deep      also decode every picture and store again those whose fresh thumbnail
              differs from the stored one (as slow as add)
  --prune     delete the records of pictures that are gone: the folder that held the
              picture is there, can be read and lacks it. A picture that cannot be
              read or reached (a disk not mounted, a folder you may not open, an
              empty folder where a disk belongs) is never taken for gone
  --dry-run   say what would be done, and write nothing
  -h, --help  show this help</source>
        <translation>Findet die veralteten Datensätze des Katalogs DATEI wie &apos;stale&apos; und speichert ihre Bilder
neu nach den Regeln von &apos;add&apos;: dieselben Felder, Daten und Miniaturbild-Bytes, der erste
Datensatz des Bildes in dieser Größenklasse neu geschrieben. Datensätze von Bildern, die
fort sind, bleiben erhalten, außer mit --prune. Geschrieben wird in Stapeln zu %1, jeder
ganz oder gar nicht, sodass eine unterbrochene Auffrischung einen intakten Katalog
hinterlässt; starten Sie sie erneut, um sie zu beenden.
Die Zusammenfassung zählt die aufgefrischten, entfernten, unveränderten, gescheiterten
und unerreichbaren Datensätze (Bilder außer Reichweite, die nicht geprüft werden, siehe
&apos;stale&apos;); Rückgabewert 0, wenn jeder Datensatz geprüft wurde und keiner scheiterte, 3,
wenn einige unerreichbar waren und keiner scheiterte, 1, wenn einige scheiterten.

Optionen:
  --deep      zusätzlich jedes Bild dekodieren und jene neu speichern, deren frisches
              Miniaturbild vom gespeicherten abweicht (so langsam wie add)
  --prune     die Datensätze von Bildern löschen, die fort sind: der Ordner, der das
              Bild enthielt, ist da, lässt sich lesen und enthält es nicht. Ein Bild,
              das sich nicht lesen oder erreichen lässt (ein nicht eingehängter
              Datenträger, ein Ordner, den Sie nicht öffnen dürfen, ein leerer Ordner,
              wo ein Datenträger hingehört), gilt nie als fort
  --dry-run   sagen, was getan würde, und nichts schreiben
  -h, --help  diese Hilfe zeigen</translation>
    </message>
    <message>
        <source> at size </source>
        <translation> in Größe </translation>
    </message>
    <message>
        <source>would refresh</source>
        <translation>würde auffrischen</translation>
    </message>
    <message>
        <source>refreshed</source>
        <translation>aufgefrischt</translation>
    </message>
    <message>
        <source>would prune</source>
        <translation>würde entfernen</translation>
    </message>
    <message>
        <source>pruned</source>
        <translation>entfernt</translation>
    </message>
    <message>
        <source>failed</source>
        <translation>gescheitert</translation>
    </message>
    <message>
        <source>record %1 holds the same picture at the same size class, and only the first such record is rewritten, as add does</source>
        <translation>Datensatz %1 enthält dasselbe Bild in derselben Größenklasse, und nur der erste solche Datensatz wird neu geschrieben, wie es add tut</translation>
    </message>
    <message>
        <source>unreachable</source>
        <translation>unerreichbar</translation>
    </message>
    <message>
        <source>Would refresh %1 and prune %2; unchanged %3, failed %4, unreachable %5 in %6. Nothing was written (--dry-run).</source>
        <translation>Würde %1 auffrischen und %2 entfernen; unverändert %3, gescheitert %4, unerreichbar %5 in %6. Nichts wurde geschrieben (--dry-run).</translation>
    </message>
    <message>
        <source>Refreshed %1, pruned %2, unchanged %3, failed %4, unreachable %5 in %6.</source>
        <translation>Aufgefrischt %1, entfernt %2, unverändert %3, gescheitert %4, unerreichbar %5 in %6.</translation>
    </message>
    <message>
        <source>%1 records are of pictures that are gone; they are kept (--prune deletes them).</source>
        <translation>%1 Datensätze gehören zu Bildern, die fort sind; sie bleiben erhalten (--prune löscht sie).</translation>
    </message>
    <message>
        <source>%1 records are of pictures out of reach; they were not checked and are kept.</source>
        <translation>%1 Datensätze gehören zu Bildern außer Reichweite; sie wurden nicht geprüft und bleiben erhalten.</translation>
    </message>
    <message>
        <source>  failed </source>
        <translation>  gescheitert </translation>
    </message>
    <message>
        <source>  unreachable </source>
        <translation>  unerreichbar </translation>
    </message>
    <message>
        <source>Stopped; the records counted above are done, the next %1 may or may not be, the others are as they were.</source>
        <translation>Abgebrochen; die oben gezählten Datensätze sind erledigt, die nächsten %1 vielleicht, die übrigen sind, wie sie waren.</translation>
    </message>
    <message>
        <source>Stopped; the records counted above are done, the others are as they were.</source>
        <translation>Abgebrochen; die oben gezählten Datensätze sind erledigt, die übrigen sind, wie sie waren.</translation>
    </message>
    <message>
        <source>compare thumbnails</source>
        <translation>Miniaturbilder vergleichen</translation>
    </message>
    <message>
        <source>delete records of gone pictures</source>
        <translation>Datensätze verschwundener Bilder löschen</translation>
    </message>
    <message>
        <source>write nothing</source>
        <translation>nichts schreiben</translation>
    </message>
    <message>
        <source>FILE OUTPUT [--name PATTERN] [--size N] [--columns C]</source>
        <translation>DATEI AUSGABE [--name MUSTER] [--size N] [--columns C]</translation>
    </message>
    <message>
        <source>  --columns C          thumbnails per row, 1 to 50 (default 6)
  -h, --help           show this help</source>
        <translation>  --columns C          Miniaturbilder je Zeile, 1 bis 50 (Vorgabe 6)
  -h, --help           diese Hilfe zeigen</translation>
    </message>
    <message>
        <source>%1 is a file; name a folder, or a file ending in .png, .jpg or .html</source>
        <translation>%1 ist eine Datei; nennen Sie einen Ordner oder eine Datei mit der Endung .png, .jpg oder .html</translation>
    </message>
    <message>
        <source>no record of %1 is chosen; nothing was written.</source>
        <translation>kein Datensatz von %1 ist ausgewählt; nichts wurde geschrieben.</translation>
    </message>
    <message>
        <source>--columns %1: give one whole number from 1 to %2</source>
        <translation>--columns %1: geben Sie eine ganze Zahl von 1 bis %2 an</translation>
    </message>
    <message>
        <source>not a picture in a format this program reads</source>
        <translation>kein Bild in einem Format, das dieses Programm liest</translation>
    </message>
    <message>
        <source>its size cannot be read from its header</source>
        <translation>seine Größe lässt sich nicht aus seinem Kopf lesen</translation>
    </message>
    <message>
        <source>the stored name is not a full file name on this computer</source>
        <translation>der gespeicherte Name ist kein vollständiger Dateiname auf diesem Rechner</translation>
    </message>
    <message>
        <source>a folder on the way may not be opened: %1</source>
        <translation>ein Ordner auf dem Weg darf nicht geöffnet werden: %1</translation>
    </message>
    <message>
        <source>a folder, not a picture</source>
        <translation>ein Ordner, kein Bild</translation>
    </message>
    <message>
        <source>not a regular file</source>
        <translation>keine reguläre Datei</translation>
    </message>
    <message>
        <source>modified %1, stored %2</source>
        <translation>geändert %1, gespeichert %2</translation>
    </message>
    <message>
        <source>now %1 x %2, stored %3</source>
        <translation>jetzt %1 x %2, gespeichert %3</translation>
    </message>
    <message>
        <source>the stored thumbnail cannot be read</source>
        <translation>das gespeicherte Miniaturbild kann nicht gelesen werden</translation>
    </message>
    <message>
        <source>the thumbnail is now %1 x %2, stored %3 x %4</source>
        <translation>das Miniaturbild ist jetzt %1 x %2, gespeichert %3 x %4</translation>
    </message>
    <message>
        <source>the picture&apos;s content changed (by up to %1 of 255, %2 on average)</source>
        <translation>der Inhalt des Bildes hat sich geändert (um bis zu %1 von 255, im Mittel %2)</translation>
    </message>
    <message>
        <source>FILE [--name PATTERN] [--size N] [--deep] [--json]</source>
        <translation>DATEI [--name MUSTER] [--size N] [--deep] [--json]</translation>
    </message>
    <message>
        <source>Lists the records of the catalogue FILE whose picture is missing, cannot be read as a
picture, or has changed since it was stored: its file&apos;s modification day differs from
the stored picture date, or its pixel size (read from the header, nothing decoded)
differs from the stored width and height. A picture edited on the day its thumbnail was
stored, keeping its size, is not found this way; --deep finds it.
A picture not found is missing only when its folder is there, can be read and lacks it;
it is unreachable when a folder on the way cannot be opened or is missing from a folder
disks are mounted in, a link on the way leads nowhere, or its folder is empty (as the
mount point of a disk that is not mounted is).
One line per stale record: ID, size class, state, name and what differs.
Exit status 0 when no record is stale or unreachable, 1 when some are (or the catalogue
cannot be read).

Options:
</source>
        <translation>Listet die Datensätze des Katalogs DATEI, deren Bild fehlt, sich nicht als Bild lesen
lässt oder sich seit dem Speichern geändert hat: der Änderungstag seiner Datei weicht vom
gespeicherten Bilddatum ab, oder seine Pixelgröße (aus dem Kopf gelesen, nichts
dekodiert) weicht von der gespeicherten Breite und Höhe ab. Ein Bild, das am Tag des
Speicherns seines Miniaturbilds bearbeitet wurde und seine Größe behielt, wird so nicht
gefunden; --deep findet es.
Ein nicht gefundenes Bild fehlt nur, wenn sein Ordner da ist, sich lesen lässt und es
nicht enthält; es ist unerreichbar, wenn ein Ordner auf dem Weg sich nicht öffnen lässt
oder in einem Ordner fehlt, in dem Datenträger eingehängt werden, ein Link auf dem Weg
ins Leere führt oder sein Ordner leer ist (wie der Einhängepunkt eines nicht
eingehängten Datenträgers).
Eine Zeile je veraltetem Datensatz: ID, Größenklasse, Zustand, Name und was abweicht.
Rückgabewert 0, wenn kein Datensatz veraltet oder unerreichbar ist, 1, wenn einige es sind
(oder der Katalog sich nicht lesen lässt).

Optionen:
</translation>
    </message>
    <message>
        <source>  --deep               also decode every picture and compare a fresh thumbnail with
                       the stored one (as slow as add)
  --json               a JSON array of objects instead, one per stale record
  -h, --help           show this help</source>
        <translation>  --deep               zusätzlich jedes Bild dekodieren und ein frisches Miniaturbild
                       mit dem gespeicherten vergleichen (so langsam wie add)
  --json               stattdessen ein JSON-Array von Objekten, eines je veraltetem
                       Datensatz
  -h, --help           diese Hilfe zeigen</translation>
    </message>
    <message>
        <source>None of the %1 records checked is stale.</source>
        <translation>Keiner der %1 geprüften Datensätze ist veraltet.</translation>
    </message>
    <message>
        <source>%1 of %2 records checked are stale: %3 changed, %4 missing, %5 unreadable, %6 unreachable.</source>
        <translation>%1 von %2 geprüften Datensätzen sind veraltet: %3 geändert, %4 fehlend, %5 unlesbar, %6 unerreichbar.</translation>
    </message>
    <message>
        <source>Try &apos;lumidex-catalogue %1 --help&apos;.</source>
        <translation>Versuchen Sie &apos;lumidex-catalogue %1 --help&apos;.</translation>
    </message>
    <message>
        <source>Show this help.</source>
        <translation>Diese Hilfe zeigen.</translation>
    </message>
    <message>
        <source>Usage: lumidex-catalogue %1 %2

%3</source>
        <translation>Aufruf: lumidex-catalogue %1 %2

%3</translation>
    </message>
    <message>
        <source>missing arguments; usage: lumidex-catalogue %1 %2</source>
        <translation>Argumente fehlen; Aufruf: lumidex-catalogue %1 %2</translation>
    </message>
    <message>
        <source>too many arguments; usage: lumidex-catalogue %1 %2</source>
        <translation>zu viele Argumente; Aufruf: lumidex-catalogue %1 %2</translation>
    </message>
    <message>
        <source>Usage: lumidex-catalogue COMMAND [ARGUMENTS]

Makes and fills catalogues of picture thumbnails for the Korvane Lumidex Thumbnail Viewer.

Commands:
  new FILE                              make an empty catalogue
  add FILE [--size N] PICTURE_OR_FOLDER...
                                        store the thumbnails of pictures and folders
  list FILE [--name TEXT] [--size N] [--json]
                                        show the records
  check FILE                            check that a file is a sound catalogue
  export FILE DIR                       write every thumbnail as a picture file
  stale FILE [--name PATTERN] [--size N] [--deep] [--json]
                                        list the records whose picture changed or is gone
  refresh FILE [--deep] [--prune] [--dry-run]
                                        store changed pictures again, drop gone ones
  sheet FILE OUTPUT [--name PATTERN] [--size N] [--columns C]
                                        a contact sheet: OUTPUT.png, OUTPUT.html or a folder
  copy SOURCE DESTINATION               copy a catalogue, file or server, to a new one

&apos;lumidex-catalogue COMMAND --help&apos; describes a command.</source>
        <translation>Aufruf: lumidex-catalogue BEFEHL [ARGUMENTE]

Legt Kataloge von Miniaturbildern für den Korvane Lumidex Miniaturbild-Betrachter an und füllt sie.

Befehle:
  new DATEI                             einen leeren Katalog anlegen
  add DATEI [--size N] BILD_ODER_ORDNER...
                                        die Miniaturbilder von Bildern und Ordnern speichern
  list DATEI [--name TEXT] [--size N] [--json]
                                        die Datensätze zeigen
  check DATEI                           prüfen, ob eine Datei ein intakter Katalog ist
  export DATEI ORDNER                   jedes Miniaturbild als Bilddatei schreiben
  stale DATEI [--name MUSTER] [--size N] [--deep] [--json]
                                        die Datensätze listen, deren Bild sich änderte oder fort ist
  refresh DATEI [--deep] [--prune] [--dry-run]
                                        geänderte Bilder neu speichern, verschwundene streichen
  sheet DATEI AUSGABE [--name MUSTER] [--size N] [--columns C]
                                        ein Kontaktbogen: AUSGABE.png, AUSGABE.html oder ein Ordner
  copy QUELLE ZIEL                      einen Katalog, Datei oder Server, in einen neuen kopieren

&apos;lumidex-catalogue BEFEHL --help&apos; beschreibt einen Befehl.</translation>
    </message>
    <message>
        <source>lumidex-catalogue: unknown command &apos;%1&apos;

</source>
        <translation>lumidex-catalogue: unbekannter Befehl &apos;%1&apos;

</translation>
    </message>
    <message>
        <source>%1 left</source>
        <translation>noch %1</translation>
    </message>
    <message>
        <source>The catalogue %1 does not exist. Make it first with lumidex-catalogue new %1, then add to it.</source>
        <translation>Der Katalog %1 existiert nicht. Legen Sie ihn zuerst mit lumidex-catalogue new %1 an und fügen Sie dann hinzu.</translation>
    </message>
    <message>
        <source>Copied %1 from %2 to %3</source>
        <translation>%1 von %2 nach %3 kopiert</translation>
    </message>
    <message>
        <source>Wrote %1 to %2.</source>
        <translation>%1 nach %2 geschrieben.</translation>
    </message>
    <message>
        <source>, size </source>
        <translation>, Größe </translation>
    </message>
    <message>
        <source>Makes a contact sheet of the thumbnails stored in the catalogue FILE, in record order,
from the stored thumbnails alone (no picture is read):
  OUTPUT.png or OUTPUT.jpg  a picture of the thumbnails in a grid, each with its file
                            name, pixel size and size class under it; when they do not
                            fit on one page of 8000 pixels, the first page is OUTPUT.png
                            and the next ones OUTPUT-2.png, OUTPUT-3.png, ...
  OUTPUT.html               a gallery page with the thumbnails embedded in it
  OUTPUT (a folder)         OUTPUT/index.html with the thumbnails beside it as
                            thumb&lt;ID&gt;.jpg (or .png)
The gallery&apos;s captions give the name, folder, pixel size, size class and dates; it needs
no script. Existing files of those names are replaced; a symlink of such a name is
replaced too, and what it points to is left as it is.

Options:
</source>
        <translation>Macht einen Kontaktbogen der im Katalog DATEI gespeicherten Miniaturbilder, in
Datensatzreihenfolge, allein aus den gespeicherten Miniaturbildern (kein Bild wird gelesen):
  AUSGABE.png oder AUSGABE.jpg  ein Bild der Miniaturbilder in einem Raster, jedes mit
                            Dateiname, Pixelgröße und Größenklasse darunter; passen sie
                            nicht auf eine Seite von 8000 Pixeln, ist die erste Seite
                            AUSGABE.png und die folgenden AUSGABE-2.png, AUSGABE-3.png, ...
  AUSGABE.html              eine Galerieseite mit den darin eingebetteten Miniaturbildern
  AUSGABE (ein Ordner)      AUSGABE/index.html mit den Miniaturbildern daneben als
                            thumb&lt;ID&gt;.jpg (oder .png)
Die Bildunterschriften der Galerie nennen Name, Ordner, Pixelgröße, Größenklasse und
Daten; sie braucht kein Skript. Vorhandene Dateien dieser Namen werden ersetzt; ein
symbolischer Link eines solchen Namens ebenfalls, sein Ziel bleibt, wie es ist.

Optionen:
</translation>
    </message>
    <message>
        <source>Wrote %1 on %2:</source>
        <translation>%1 auf %2 geschrieben:</translation>
    </message>
</context>
<context>
    <name>Engine</name>
    <message>
        <source>The copy in %1 does not match its source (%2); it was not finished.</source>
        <translation>Die Kopie (%1) stimmt nicht mit ihrer Quelle überein (%2); sie wurde nicht fertiggestellt.</translation>
    </message>
    <message>
        <source>record %1</source>
        <translation>Datensatz %1</translation>
    </message>
    <message>
        <source>the number of records</source>
        <translation>die Anzahl der Datensätze</translation>
    </message>
    <message>
        <source>There is no workspace %1; only workspace 0 exists.</source>
        <translation>Es gibt keinen Arbeitsbereich %1; nur Arbeitsbereich 0 existiert.</translation>
    </message>
    <message>
        <source>The catalogue has been closed.</source>
        <translation>Der Katalog wurde geschlossen.</translation>
    </message>
    <message>
        <source>Record sources can only be opened as dynasets.</source>
        <translation>Datensatzquellen können nur als Dynasets geöffnet werden.</translation>
    </message>
    <message>
        <source>The catalogue has no field &apos;%1&apos;.</source>
        <translation>Der Katalog hat kein Feld &apos;%1&apos;.</translation>
    </message>
    <message>
        <source>The field &apos;%1&apos; cannot be listed a page at a time.</source>
        <translation>Das Feld &apos;%1&apos; kann nicht seitenweise aufgelistet werden.</translation>
    </message>
    <message>
        <source>The record source has been closed.</source>
        <translation>Die Datensatzquelle wurde geschlossen.</translation>
    </message>
    <message>
        <source>The transaction has already ended.</source>
        <translation>Die Transaktion ist bereits beendet.</translation>
    </message>
    <message>
        <source>it has no path after the host</source>
        <translation>sie hat keinen Pfad nach dem Host</translation>
    </message>
    <message>
        <source>it holds a user name or password before its host</source>
        <translation>sie enthält einen Benutzernamen oder ein Passwort vor ihrem Host</translation>
    </message>
    <message>
        <source>it names a file on another computer</source>
        <translation>sie nennt eine Datei auf einem anderen Rechner</translation>
    </message>
    <message>
        <source>it holds a query or a fragment (&apos;?&apos; or &apos;#&apos;)</source>
        <translation>sie enthält eine Abfrage oder ein Fragment (&apos;?&apos; oder &apos;#&apos;)</translation>
    </message>
    <message>
        <source>a &apos;%&apos; in it is not followed by two hex digits</source>
        <translation>auf ein &apos;%&apos; darin folgen nicht zwei Hexadezimalziffern</translation>
    </message>
    <message>
        <source>it holds a zero byte (%00)</source>
        <translation>sie enthält ein Nullbyte (%00)</translation>
    </message>
    <message>
        <source>its name is not valid text in this system&apos;s encoding</source>
        <translation>ihr Name ist kein gültiger Text in der Zeichenkodierung dieses Systems</translation>
    </message>
    <message>
        <source>The address &apos;</source>
        <translation>Die Adresse &apos;</translation>
    </message>
    <message>
        <source>&apos; names no catalogue file on this computer: </source>
        <translation>&apos; nennt keine Katalogdatei auf diesem Rechner: </translation>
    </message>
    <message>
        <source>. Give the file&apos;s path, or a file:///... address of it.</source>
        <translation>. Geben Sie den Pfad der Datei an oder eine file:///...-Adresse von ihr.</translation>
    </message>
    <message>
        <source>Syntax error in the %1 &quot;%2&quot;: %3.</source>
        <translation>Syntaxfehler in %1 „%2“: %3.</translation>
    </message>
    <message>
        <source>the end of the text</source>
        <translation>das Ende des Textes</translation>
    </message>
    <message>
        <source>%1 expected where %2 stands</source>
        <translation>%1 erwartet, wo %2 steht</translation>
    </message>
    <message>
        <source>unexpected %1</source>
        <translation>unerwartet: %1</translation>
    </message>
    <message>
        <source>The catalogue has no table &apos;%1&apos;; its only table is tblImages.</source>
        <translation>Der Katalog hat keine Tabelle &apos;%1&apos;; seine einzige Tabelle ist tblImages.</translation>
    </message>
    <message>
        <source>The catalogue has no column &apos;%1&apos;.</source>
        <translation>Der Katalog hat keine Spalte &apos;%1&apos;.</translation>
    </message>
    <message>
        <source>the condition is nested too deeply</source>
        <translation>die Bedingung ist zu tief verschachtelt</translation>
    </message>
    <message>
        <source>&apos;)&apos; expected where %1 stands</source>
        <translation>&apos;)&apos; erwartet, wo %1 steht</translation>
    </message>
    <message>
        <source>the condition has too many comparisons</source>
        <translation>die Bedingung hat zu viele Vergleiche</translation>
    </message>
    <message>
        <source>a comparison (=, &lt;&gt;, &lt;, &lt;=, &gt;, &gt;=) expected where %1 stands</source>
        <translation>ein Vergleich (=, &lt;&gt;, &lt;, &lt;=, &gt;, &gt;=) erwartet, wo %1 steht</translation>
    </message>
    <message>
        <source>the number %1 is too large</source>
        <translation>die Zahl %1 ist zu groß</translation>
    </message>
    <message>
        <source>a number expected after &apos;-&apos;</source>
        <translation>eine Zahl erwartet nach &apos;-&apos;</translation>
    </message>
    <message>
        <source>a column name or a value expected where %1 stands</source>
        <translation>ein Spaltenname oder ein Wert erwartet, wo %1 steht</translation>
    </message>
    <message>
        <source>a text value is missing its closing quote</source>
        <translation>einem Textwert fehlt sein schließendes Anführungszeichen</translation>
    </message>
    <message>
        <source>a name in brackets is missing its &apos;]&apos;</source>
        <translation>einem Namen in Klammern fehlt sein &apos;]&apos;</translation>
    </message>
    <message>
        <source>the character &apos;%1&apos; is not understood</source>
        <translation>das Zeichen &apos;%1&apos; wird nicht verstanden</translation>
    </message>
    <message>
        <source>query</source>
        <translation>der Abfrage</translation>
    </message>
    <message>
        <source>search condition</source>
        <translation>der Suchbedingung</translation>
    </message>
    <message>
        <source>The value &apos;%1&apos; cannot be stored in the field %2.</source>
        <translation>Der Wert &apos;%1&apos; kann nicht im Feld %2 gespeichert werden.</translation>
    </message>
    <message>
        <source>The value %1 is too large for the field %2, which holds whole numbers from -32768 to 32767.</source>
        <translation>Der Wert %1 ist zu groß für das Feld %2, das ganze Zahlen von -32768 bis 32767 aufnimmt.</translation>
    </message>
    <message>
        <source>The record source has no field &apos;%1&apos;.</source>
        <translation>Die Datensatzquelle hat kein Feld &apos;%1&apos;.</translation>
    </message>
    <message>
        <source>The current record has been deleted.</source>
        <translation>Der aktuelle Datensatz wurde gelöscht.</translation>
    </message>
    <message>
        <source>There is no current record.</source>
        <translation>Es gibt keinen aktuellen Datensatz.</translation>
    </message>
    <message>
        <source>This record source lists distinct values; its records cannot be changed.</source>
        <translation>Diese Datensatzquelle listet verschiedene Werte; ihre Datensätze können nicht geändert werden.</translation>
    </message>
    <message>
        <source>The record has been deleted, perhaps by another program.</source>
        <translation>Der Datensatz wurde gelöscht, vielleicht von einem anderen Programm.</translation>
    </message>
    <message>
        <source>A record source of distinct values has no record keys.</source>
        <translation>Eine Datensatzquelle verschiedener Werte hat keine Datensatzschlüssel.</translation>
    </message>
    <message>
        <source>A field can only be changed after AddNew or Edit.</source>
        <translation>Ein Feld kann nur nach AddNew oder Edit geändert werden.</translation>
    </message>
    <message>
        <source>There is no new or changed record to save; use AddNew or Edit first.</source>
        <translation>Es gibt keinen neuen oder geänderten Datensatz zum Speichern; verwenden Sie zuerst AddNew oder Edit.</translation>
    </message>
    <message>
        <source>The field ImageName cannot be empty; every record needs an image name.</source>
        <translation>Das Feld ImageName darf nicht leer sein; jeder Datensatz braucht einen Bildnamen.</translation>
    </message>
    <message>
        <source>There is no new or changed record to cancel.</source>
        <translation>Es gibt keinen neuen oder geänderten Datensatz zum Verwerfen.</translation>
    </message>
    <message>
        <source>Searching is not available on a record source of distinct values.</source>
        <translation>Suchen ist in einer Datensatzquelle verschiedener Werte nicht möglich.</translation>
    </message>
    <message>
        <source>The name %1 reads as a PostgreSQL connection string holding a password, so no file is made by that name; name a catalogue on a server by its postgresql:// address.</source>
        <translation>Der Name %1 liest sich als PostgreSQL-Verbindungszeichenfolge mit einem Passwort, daher wird keine Datei dieses Namens angelegt; nennen Sie einen Katalog auf einem Server mit seiner postgresql://-Adresse.</translation>
    </message>
    <message>
        <source>Only a catalogue file can be compacted into a copy; %1 is on a server.</source>
        <translation>Nur eine Katalogdatei kann in eine Kopie komprimiert werden; %1 liegt auf einem Server.</translation>
    </message>
    <message>
        <source>The file %1 cannot be found.</source>
        <translation>Die Datei %1 ist nicht zu finden.</translation>
    </message>
    <message>
        <source>the server does not offer an encrypted connection, and the address requires one (sslmode)</source>
        <translation>der Server bietet keine verschlüsselte Verbindung an, und die Adresse verlangt eine (sslmode)</translation>
    </message>
    <message>
        <source>the server&apos;s certificate is for another host name</source>
        <translation>das Zertifikat des Servers gilt für einen anderen Hostnamen</translation>
    </message>
    <message>
        <source>the server&apos;s certificate is not signed by the certificate authority in sslrootcert, or is no longer valid</source>
        <translation>das Zertifikat des Servers ist nicht von der Zertifizierungsstelle in sslrootcert signiert oder nicht mehr gültig</translation>
    </message>
    <message>
        <source>the certificate authority file to check the server with (sslrootcert) cannot be read</source>
        <translation>die Datei der Zertifizierungsstelle zur Prüfung des Servers (sslrootcert) kann nicht gelesen werden</translation>
    </message>
    <message>
        <source>the server takes no unencrypted connection for this user and database, and the address turns encryption off (sslmode=disable)</source>
        <translation>der Server nimmt für diesen Benutzer und diese Datenbank keine unverschlüsselte Verbindung an, und die Adresse schaltet die Verschlüsselung aus (sslmode=disable)</translation>
    </message>
    <message>
        <source>A text holding the character NUL cannot be stored or searched for on a server.</source>
        <translation>Ein Text mit dem Zeichen NUL kann auf einem Server weder gespeichert noch gesucht werden.</translation>
    </message>
    <message>
        <source>the catalogue &apos;%1&apos; on the server &apos;%2&apos;</source>
        <translation>der Katalog &apos;%1&apos; auf dem Server &apos;%2&apos;</translation>
    </message>
    <message>
        <source>The database &apos;%1&apos; on the server &apos;%2&apos; uses the encoding %3, but a Lumidex catalogue needs a UTF-8 database (one created with ENCODING &apos;UTF8&apos;).</source>
        <translation>Die Datenbank &apos;%1&apos; auf dem Server &apos;%2&apos; verwendet die Kodierung %3, aber ein Lumidex-Katalog braucht eine UTF-8-Datenbank (eine mit ENCODING &apos;UTF8&apos; angelegte).</translation>
    </message>
    <message>
        <source>unknown</source>
        <translation>unbekannt</translation>
    </message>
    <message>
        <source>the catalogue &apos;%1&apos; (schema &apos;%2&apos;) on the server &apos;%3&apos;</source>
        <translation>der Katalog &apos;%1&apos; (Schema &apos;%2&apos;) auf dem Server &apos;%3&apos;</translation>
    </message>
    <message>
        <source>The database &apos;%1&apos; on the server &apos;%2&apos; has no schema to hold a catalogue: its search path names none that exists.</source>
        <translation>Die Datenbank &apos;%1&apos; auf dem Server &apos;%2&apos; hat kein Schema, das einen Katalog aufnehmen kann: ihr Suchpfad nennt keines, das existiert.</translation>
    </message>
    <message>
        <source>The database &apos;%1&apos; on the server &apos;%2&apos; has no schema &apos;%3&apos;.</source>
        <translation>Die Datenbank &apos;%1&apos; auf dem Server &apos;%2&apos; hat kein Schema &apos;%3&apos;.</translation>
    </message>
    <message>
        <source>The connection to the server &apos;%1&apos; is not secure: %2. The database &apos;%3&apos; was not opened (%4).</source>
        <translation>Die Verbindung zum Server &apos;%1&apos; ist nicht sicher: %2. Die Datenbank &apos;%3&apos; wurde nicht geöffnet (%4).</translation>
    </message>
    <message>
        <source>the database &apos;%1&apos; on the server &apos;%2&apos;</source>
        <translation>die Datenbank &apos;%1&apos; auf dem Server &apos;%2&apos;</translation>
    </message>
    <message>
        <source>The server &apos;%1&apos; has no database &apos;%2&apos;.</source>
        <translation>Der Server &apos;%1&apos; hat keine Datenbank &apos;%2&apos;.</translation>
    </message>
    <message>
        <source>The server &apos;%1&apos; refused the user name or password for the database &apos;%2&apos;.</source>
        <translation>Der Server &apos;%1&apos; hat den Benutzernamen oder das Passwort für die Datenbank &apos;%2&apos; abgelehnt.</translation>
    </message>
    <message>
        <source>The server &apos;%1&apos; stopped answering: a connection got no answer within %2 seconds, so %3 cannot be opened.</source>
        <translation>Der Server &apos;%1&apos; antwortet nicht mehr: eine Verbindung erhielt binnen %2 Sekunden keine Antwort, daher kann %3 nicht geöffnet werden.</translation>
    </message>
    <message>
        <source>The server &apos;%1&apos; cannot be reached, so %2 cannot be opened.</source>
        <translation>Der Server &apos;%1&apos; ist nicht erreichbar, daher kann %2 nicht geöffnet werden.</translation>
    </message>
    <message>
        <source>No PostgreSQL server answers at &apos;%1&apos; (connection refused), so %2 cannot be opened.</source>
        <translation>Unter &apos;%1&apos; antwortet kein PostgreSQL-Server (Verbindung abgelehnt), daher kann %2 nicht geöffnet werden.</translation>
    </message>
    <message>
        <source>The server &apos;%1&apos; is not accepting connections right now (%2); try again later.</source>
        <translation>Der Server &apos;%1&apos; nimmt gerade keine Verbindungen an (%2); versuchen Sie es später erneut.</translation>
    </message>
    <message>
        <source>Cannot connect to %1: %2</source>
        <translation>Verbindung gescheitert (%1): %2</translation>
    </message>
    <message>
        <source>The connection to the server &apos;%1&apos; was lost, perhaps because the server was restarted; the command did not complete. The next command connects again.</source>
        <translation>Die Verbindung zum Server &apos;%1&apos; ist abgerissen, vielleicht weil der Server neu gestartet wurde; der Befehl wurde nicht abgeschlossen. Der nächste Befehl verbindet sich erneut.</translation>
    </message>
    <message>
        <source>%1 cannot be changed by this user.</source>
        <translation>%1 kann von diesem Benutzer nicht geändert werden.</translation>
    </message>
    <message>
        <source>This user may not read %1.</source>
        <translation>%1 darf von diesem Benutzer nicht gelesen werden.</translation>
    </message>
    <message>
        <source>%1 cannot be changed: the server is a read-only standby.</source>
        <translation>%1 kann nicht geändert werden: der Server ist ein schreibgeschützter Standby-Server.</translation>
    </message>
    <message>
        <source>The server &apos;%1&apos; took too long and cancelled the command on %2.</source>
        <translation>Der Server &apos;%1&apos; brauchte zu lange und hat den Befehl abgebrochen (%2).</translation>
    </message>
    <message>
        <source>The server &apos;%1&apos; has run out of disk space, so %2 could not be changed.</source>
        <translation>Dem Server &apos;%1&apos; ist der Speicherplatz ausgegangen, daher konnte %2 nicht geändert werden.</translation>
    </message>
    <message>
        <source>%1 is in use by another user. Try again when they have finished.</source>
        <translation>%1 wird von einem anderen Benutzer verwendet. Versuchen Sie es erneut, wenn dieser fertig ist.</translation>
    </message>
    <message>
        <source>%1 is not a Lumidex catalogue.</source>
        <translation>%1 ist kein Lumidex-Katalog.</translation>
    </message>
    <message>
        <source>The server &apos;%1&apos; cannot store this value: %2</source>
        <translation>Der Server &apos;%1&apos; kann diesen Wert nicht speichern: %2</translation>
    </message>
    <message>
        <source>The server &apos;%1&apos; reported an error on %2: %3</source>
        <translation>Der Server &apos;%1&apos; meldete einen Fehler (%2): %3</translation>
    </message>
    <message>
        <source>The server &apos;%1&apos; stopped answering: nothing came from it for %2 seconds, nor any answer to a second connection, so the command did not complete. The next command connects again.</source>
        <translation>Der Server &apos;%1&apos; antwortet nicht mehr: %2 Sekunden lang kam nichts von ihm und keine Antwort auf eine zweite Verbindung, daher wurde der Befehl nicht abgeschlossen. Der nächste Befehl verbindet sich erneut.</translation>
    </message>
    <message>
        <source>tables</source>
        <translation>Tabellen</translation>
    </message>
    <message>
        <source>%1 is missing</source>
        <translation>%1 fehlt</translation>
    </message>
    <message>
        <source>%1 is %2, not a table</source>
        <translation>%1 ist %2, keine Tabelle</translation>
    </message>
    <message>
        <source>%1 has the columns %2, not %3</source>
        <translation>%1 hat die Spalten %2, nicht %3</translation>
    </message>
    <message>
        <source>%1 declares %2, which the format does not</source>
        <translation>%1 deklariert %2, was das Format nicht tut</translation>
    </message>
    <message>
        <source>%1 lacks %2</source>
        <translation>in %1 fehlt %2</translation>
    </message>
    <message>
        <source>other objects</source>
        <translation>andere Objekte</translation>
    </message>
    <message>
        <source>%1 (%2) is not part of the format</source>
        <translation>%1 (%2) gehört nicht zum Format</translation>
    </message>
    <message>
        <source>%1 on %2 is not part of the format</source>
        <translation>%1 auf %2 gehört nicht zum Format</translation>
    </message>
    <message>
        <source>%1 (%2) is missing</source>
        <translation>%1 (%2) fehlt</translation>
    </message>
    <message>
        <source>%1 on %2 is missing</source>
        <translation>%1 auf %2 fehlt</translation>
    </message>
    <message>
        <source>none</source>
        <translation>keine</translation>
    </message>
    <message>
        <source>%1 is not in the Lumidex catalogue format: %2.</source>
        <translation>%1 ist nicht im Lumidex-Katalogformat: %2.</translation>
    </message>
    <message>
        <source>%1 was made by a newer version of Lumidex (format %2); this program reads format %3 and leaves it unchanged.</source>
        <translation>%1 wurde von einer neueren Version von Lumidex angelegt (Format %2); dieses Programm liest Format %3 und lässt ihn unverändert.</translation>
    </message>
    <message>
        <source>format version</source>
        <translation>Formatversion</translation>
    </message>
    <message>
        <source>tblCatalogue is missing</source>
        <translation>tblCatalogue fehlt</translation>
    </message>
    <message>
        <source>tblCatalogue does not name a Lumidex catalogue</source>
        <translation>tblCatalogue nennt keinen Lumidex-Katalog</translation>
    </message>
    <message>
        <source>%1, expected %2</source>
        <translation>%1, erwartet %2</translation>
    </message>
    <message>
        <source>complete</source>
        <translation>vollständig</translation>
    </message>
    <message>
        <source>yes</source>
        <translation>ja</translation>
    </message>
    <message>
        <source>incomplete: a copy into it was interrupted before it finished</source>
        <translation>unvollständig: eine Kopie dorthin wurde vor ihrem Ende unterbrochen</translation>
    </message>
    <message>
        <source>integrity</source>
        <translation>Integrität</translation>
    </message>
    <message>
        <source>kept by the server</source>
        <translation>vom Server gewahrt</translation>
    </message>
    <message>
        <source>The schema &apos;%1&apos; of the database &apos;%2&apos; on the server &apos;%3&apos; already holds tables, so no catalogue is made there.</source>
        <translation>Das Schema &apos;%1&apos; der Datenbank &apos;%2&apos; auf dem Server &apos;%3&apos; enthält schon Tabellen, daher wird dort kein Katalog angelegt.</translation>
    </message>
    <message>
        <source>The record with ID %1 of %2 holds a value larger than %3 MB, which this program does not read or write.</source>
        <translation>Der Datensatz mit der ID %1 (%2) enthält einen Wert über %3 MB, den dieses Programm weder liest noch schreibt.</translation>
    </message>
    <message>
        <source>The record has been deleted, perhaps by another user of %1.</source>
        <translation>Der Datensatz wurde gelöscht, vielleicht von einem anderen Benutzer (%1).</translation>
    </message>
    <message>
        <source>%1 is incomplete: a copy into it was interrupted before it finished. Remove its tables and copy it again.</source>
        <translation>%1 ist unvollständig: eine Kopie dorthin wurde vor ihrem Ende unterbrochen. Entfernen Sie seine Tabellen und kopieren Sie erneut.</translation>
    </message>
    <message>
        <source>A change to %1 failed, so none of this command&apos;s changes were kept.</source>
        <translation>Eine Änderung ist gescheitert (%1), daher wurde keine der Änderungen dieses Befehls behalten.</translation>
    </message>
    <message>
        <source>The connection to %1 was lost while a change was being committed, so whether the change was kept is not known. Opening the catalogue again shows what it holds.</source>
        <translation>Die Verbindung riss ab (%1), während eine Änderung festgeschrieben wurde; ob die Änderung behalten wurde, ist daher unbekannt. Ein erneutes Öffnen des Katalogs zeigt, was er enthält.</translation>
    </message>
    <message>
        <source>A change to %1 failed, so it was not kept.</source>
        <translation>Eine Änderung ist gescheitert (%1) und wurde daher nicht behalten.</translation>
    </message>
    <message>
        <source>The record with ID %1 cannot be copied to a server: its %2 %3, which text on a server cannot hold.</source>
        <translation>Der Datensatz mit der ID %1 kann nicht auf einen Server kopiert werden: sein Feld %2 %3, was Text auf einem Server nicht aufnehmen kann.</translation>
    </message>
    <message>
        <source>The server address &apos;</source>
        <translation>Die Serveradresse &apos;</translation>
    </message>
    <message>
        <source>&apos; is not a valid PostgreSQL connection URI (an @, /, ? or : in a user name or password is written %40, %2F, %3F or %3A).</source>
        <translation>&apos; ist keine gültige PostgreSQL-Verbindungs-URI (ein @, /, ? oder : in einem Benutzernamen oder Passwort wird %40, %2F, %3F oder %3A geschrieben).</translation>
    </message>
    <message>
        <source>%1 thumbnails belong to no record</source>
        <translation>%1 Miniaturbilder gehören zu keinem Datensatz</translation>
    </message>
    <message>
        <source>ok</source>
        <translation>in Ordnung</translation>
    </message>
    <message>
        <source>The file %1 does not exist.</source>
        <translation>Die Datei %1 existiert nicht.</translation>
    </message>
    <message>
        <source>The path %1 is a folder, not a catalogue file.</source>
        <translation>Der Pfad %1 ist ein Ordner, keine Katalogdatei.</translation>
    </message>
    <message>
        <source>The path %1 is not an ordinary file, so it cannot be a catalogue.</source>
        <translation>Der Pfad %1 ist keine gewöhnliche Datei und kann daher kein Katalog sein.</translation>
    </message>
    <message>
        <source>cannot open it</source>
        <translation>kann sie nicht öffnen</translation>
    </message>
    <message>
        <source>not an SQLite database (%1)</source>
        <translation>keine SQLite-Datenbank (%1)</translation>
    </message>
    <message>
        <source>an interrupted write left %1 to be undone; opening the catalogue once (with the window or &apos;lumidex-catalogue list&apos;) undoes it, then check again</source>
        <translation>ein unterbrochener Schreibvorgang hinterließ %1 zum Rückgängigmachen; einmaliges Öffnen des Katalogs (mit dem Fenster oder &apos;lumidex-catalogue list&apos;) macht ihn rückgängig, dann erneut prüfen</translation>
    </message>
    <message>
        <source>The file %1 was moved, replaced or deleted by another program while it was open, so nothing was changed in it. Open it again to work on it.</source>
        <translation>Die Datei %1 wurde von einem anderen Programm verschoben, ersetzt oder gelöscht, während sie geöffnet war, daher wurde nichts in ihr geändert. Öffnen Sie sie erneut, um mit ihr zu arbeiten.</translation>
    </message>
    <message>
        <source>The file %1 is in use by another program. Try again when it has finished.</source>
        <translation>Die Datei %1 wird von einem anderen Programm verwendet. Versuchen Sie es erneut, wenn es fertig ist.</translation>
    </message>
    <message>
        <source>There is not enough space on the disk to write to the file %1.</source>
        <translation>Auf dem Datenträger ist nicht genug Platz, um in die Datei %1 zu schreiben.</translation>
    </message>
    <message>
        <source>The file %1 is read-only, so it cannot be changed.</source>
        <translation>Die Datei %1 ist schreibgeschützt und kann daher nicht geändert werden.</translation>
    </message>
    <message>
        <source>The file %1 is not a database.</source>
        <translation>Die Datei %1 ist keine Datenbank.</translation>
    </message>
    <message>
        <source>The file %1 is damaged and cannot be read.</source>
        <translation>Die Datei %1 ist beschädigt und kann nicht gelesen werden.</translation>
    </message>
    <message>
        <source>The file %1 cannot be opened.</source>
        <translation>Die Datei %1 kann nicht geöffnet werden.</translation>
    </message>
    <message>
        <source>There is not enough memory to work on the file %1.</source>
        <translation>Es ist nicht genug Speicher vorhanden, um mit der Datei %1 zu arbeiten.</translation>
    </message>
    <message>
        <source>A disk error occurred while reading or writing the file %1.</source>
        <translation>Beim Lesen oder Schreiben der Datei %1 trat ein Datenträgerfehler auf.</translation>
    </message>
    <message>
        <source>The file %1 holds a value larger than %2 MB, which this program does not read or write.</source>
        <translation>Die Datei %1 enthält einen Wert über %2 MB, den dieses Programm weder liest noch schreibt.</translation>
    </message>
    <message>
        <source>The file %1 could not be read or written (%2).</source>
        <translation>Die Datei %1 konnte nicht gelesen oder geschrieben werden (%2).</translation>
    </message>
    <message>
        <source>The file %1 cannot be created: its folder cannot be written to.</source>
        <translation>Die Datei %1 kann nicht angelegt werden: in ihren Ordner kann nicht geschrieben werden.</translation>
    </message>
    <message>
        <source>The file %1 cannot be created.</source>
        <translation>Die Datei %1 kann nicht angelegt werden.</translation>
    </message>
    <message>
        <source>The file %1 could not be written to disk.</source>
        <translation>Die Datei %1 konnte nicht auf den Datenträger geschrieben werden.</translation>
    </message>
    <message>
        <source>The file %1 already exists.</source>
        <translation>Die Datei %1 existiert schon.</translation>
    </message>
    <message>
        <source>The folder %1 does not exist.</source>
        <translation>Der Ordner %1 existiert nicht.</translation>
    </message>
    <message>
        <source>a CHECK constraint</source>
        <translation>eine CHECK-Einschränkung</translation>
    </message>
    <message>
        <source>%1 is not part of the format</source>
        <translation>%1 gehört nicht zum Format</translation>
    </message>
    <message>
        <source>application id</source>
        <translation>Anwendungskennung</translation>
    </message>
    <message>
        <source>The file %1 is not a Lumidex catalogue.</source>
        <translation>Die Datei %1 ist kein Lumidex-Katalog.</translation>
    </message>
    <message>
        <source>The file %1 is a Lumidex catalogue of format version %2, which this program cannot open; it opens format version %3.</source>
        <translation>Die Datei %1 ist ein Lumidex-Katalog der Formatversion %2, die dieses Programm nicht öffnen kann; es öffnet Formatversion %3.</translation>
    </message>
    <message>
        <source>The file %1 is not in the Lumidex catalogue format: %2.</source>
        <translation>Die Datei %1 ist nicht im Lumidex-Katalogformat: %2.</translation>
    </message>
    <message>
        <source>The file %1 is damaged: it fails its integrity check, so nothing was changed in it. &apos;lumidex-catalogue check&apos; shows what is wrong; keep a copy of the file before anything writes to it.</source>
        <translation>Die Datei %1 ist beschädigt: sie besteht ihre Integritätsprüfung nicht, daher wurde nichts in ihr geändert. &apos;lumidex-catalogue check&apos; zeigt, was falsch ist; bewahren Sie eine Kopie der Datei auf, bevor irgendetwas hineinschreibt.</translation>
    </message>
    <message>
        <source>A catalogue cannot be compacted while it is being written to.</source>
        <translation>Ein Katalog kann nicht komprimiert werden, während in ihn geschrieben wird.</translation>
    </message>
    <message>
        <source>The record with ID %1 in the file %2 holds a value larger than %3 MB, which this program does not read or write.</source>
        <translation>Der Datensatz mit der ID %1 in der Datei %2 enthält einen Wert über %3 MB, den dieses Programm weder liest noch schreibt.</translation>
    </message>
    <message>
        <source>The file %1 is empty; it is not a Lumidex catalogue.</source>
        <translation>Die Datei %1 ist leer; sie ist kein Lumidex-Katalog.</translation>
    </message>
    <message>
        <source>The record with ID %1 of the source cannot be copied to a file: its %2 holds more than the %3 MB a catalogue file holds.</source>
        <translation>Der Datensatz mit der ID %1 der Quelle kann nicht in eine Datei kopiert werden: sein Feld %2 enthält mehr als die %3 MB, die eine Katalogdatei aufnimmt.</translation>
    </message>
    <message>
        <source>The compacted copy of %1 failed its integrity check and was removed; the catalogue itself is unchanged.</source>
        <translation>Die komprimierte Kopie von %1 hat ihre Integritätsprüfung nicht bestanden und wurde entfernt; der Katalog selbst ist unverändert.</translation>
    </message>
    <message>
        <source>a table name after FROM</source>
        <translation>ein Tabellenname nach FROM</translation>
    </message>
    <message>
        <source>a column name</source>
        <translation>ein Spaltenname</translation>
    </message>
    <message>
        <source>a column name after the table name</source>
        <translation>ein Spaltenname nach dem Tabellennamen</translation>
    </message>
    <message>
        <source>holds the character NUL</source>
        <translation>enthält das Zeichen NUL</translation>
    </message>
    <message>
        <source>is not valid UTF-8</source>
        <translation>ist kein gültiges UTF-8</translation>
    </message>
    <message>
        <source>A server catalogue cannot be watched through a file&apos;s connection.</source>
        <translation>Ein Serverkatalog kann nicht über die Verbindung einer Datei beobachtet werden.</translation>
    </message>
    <message>
        <source>The connection to the server &apos;%1&apos; was lost.</source>
        <translation>Die Verbindung zum Server &apos;%1&apos; ist abgerissen.</translation>
    </message>
    <message>
        <source>A catalogue file cannot be watched through a server&apos;s connection.</source>
        <translation>Eine Katalogdatei kann nicht über die Verbindung eines Servers beobachtet werden.</translation>
    </message>
    <message>
        <source>The deleted records cannot be kept for undoing: no temporary folder can be made (%1).</source>
        <translation>Die gelöschten Datensätze können nicht zum Rückgängigmachen aufbewahrt werden: kein temporärer Ordner lässt sich anlegen (%1).</translation>
    </message>
    <message>
        <source>LIKE compares a text column</source>
        <translation>LIKE vergleicht eine Textspalte</translation>
    </message>
    <message>
        <source>a text pattern expected after LIKE where %1 stands</source>
        <translation>ein Textmuster erwartet nach LIKE, wo %1 steht</translation>
    </message>
    <message>
        <source>a pattern&apos;s [ holds one character and its ]</source>
        <translation>die [ eines Musters enthält ein Zeichen und ihre ]</translation>
    </message>
    <message>
        <source>the pattern character # is not supported; [#] stands for itself</source>
        <translation>das Musterzeichen # wird nicht unterstützt; [#] steht für sich selbst</translation>
    </message>
    <message>
        <source>The deleted records cannot be kept for undoing: the file %1 cannot be made (%2).</source>
        <translation>Die gelöschten Datensätze können nicht zum Rückgängigmachen aufbewahrt werden: die Datei %1 kann nicht angelegt werden (%2).</translation>
    </message>
</context>
<context>
    <name>Imaging</name>
    <message>
        <source>the decoded picture would exceed the memory allowed</source>
        <translation>das dekodierte Bild würde den erlaubten Speicher überschreiten</translation>
    </message>
    <message>
        <source>there is not enough memory</source>
        <translation>es ist nicht genug Speicher vorhanden</translation>
    </message>
    <message>
        <source>The stored thumbnail</source>
        <translation>Das gespeicherte Miniaturbild</translation>
    </message>
    <message>
        <source>The picture &apos;%1&apos;</source>
        <translation>Das Bild &apos;%1&apos;</translation>
    </message>
    <message>
        <source>The file &apos;%1&apos;</source>
        <translation>Die Datei &apos;%1&apos;</translation>
    </message>
    <message>
        <source>%1 is incomplete: its data ends before the end of the picture.</source>
        <translation>%1 ist unvollständig: seine Daten enden vor dem Ende des Bildes.</translation>
    </message>
    <message>
        <source>The picture &apos;%1&apos; is too large to decode safely: %2 MB of compressed data, more than %3 MB.</source>
        <translation>Das Bild &apos;%1&apos; ist zu groß, um es sicher zu dekodieren: %2 MB komprimierte Daten, mehr als %3 MB.</translation>
    </message>
    <message>
        <source>%1 is not a picture in a format this program reads (JPEG, PNG, GIF, BMP, TIFF or WebP).</source>
        <translation>%1 ist kein Bild in einem Format, das dieses Programm liest (JPEG, PNG, GIF, BMP, TIFF oder WebP).</translation>
    </message>
    <message>
        <source>%1 is too large to decode safely: %2 x %3 pixels, more than %4 megapixels.</source>
        <translation>%1 ist zu groß, um es sicher zu dekodieren: %2 x %3 Pixel, mehr als %4 Megapixel.</translation>
    </message>
    <message>
        <source>%1 is too large to decode safely: %2 x %3 pixels would need %4 MB, more than %5 MB.</source>
        <translation>%1 ist zu groß, um es sicher zu dekodieren: %2 x %3 Pixel bräuchten %4 MB, mehr als %5 MB.</translation>
    </message>
    <message>
        <source>%1 is damaged or incomplete: its header cannot be read (%2).</source>
        <translation>%1 ist beschädigt oder unvollständig: sein Kopf kann nicht gelesen werden (%2).</translation>
    </message>
    <message>
        <source>%1 is damaged: its headers disagree about its size.</source>
        <translation>%1 ist beschädigt: seine Köpfe widersprechen sich in der Größe.</translation>
    </message>
    <message>
        <source>%1 is too large to decode safely: a progressive JPEG of %2 x %3 pixels would need %4 MB, more than %5 MB.</source>
        <translation>%1 ist zu groß, um es sicher zu dekodieren: ein progressives JPEG von %2 x %3 Pixeln bräuchte %4 MB, mehr als %5 MB.</translation>
    </message>
    <message>
        <source>%1 is damaged: it has %2 segments and %3 scans, more than any picture needs.</source>
        <translation>%1 ist beschädigt: es hat %2 Segmente und %3 Scans, mehr als irgendein Bild braucht.</translation>
    </message>
    <message>
        <source>A thumbnail must be at least 1 pixel wide and high; %1 x %2 cannot be used.</source>
        <translation>Ein Miniaturbild muss mindestens 1 Pixel breit und hoch sein; %1 x %2 ist nicht verwendbar.</translation>
    </message>
    <message>
        <source>The picture &apos;%1&apos; cannot be found.</source>
        <translation>Das Bild &apos;%1&apos; ist nicht zu finden.</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is a folder, not a picture.</source>
        <translation>&apos;%1&apos; ist ein Ordner, kein Bild.</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is not a picture file: it is a pipe, socket or device.</source>
        <translation>&apos;%1&apos; ist keine Bilddatei: es ist eine Pipe, ein Socket oder ein Gerät.</translation>
    </message>
    <message>
        <source>The picture &apos;%1&apos; is too large to read: %2 MB, more than %3 MB.</source>
        <translation>Das Bild &apos;%1&apos; ist zu groß zum Lesen: %2 MB, mehr als %3 MB.</translation>
    </message>
    <message>
        <source>The picture &apos;%1&apos; cannot be read: %2.</source>
        <translation>Das Bild &apos;%1&apos; kann nicht gelesen werden: %2.</translation>
    </message>
    <message>
        <source>%1 is empty: it holds no picture.</source>
        <translation>%1 ist leer: es enthält kein Bild.</translation>
    </message>
    <message>
        <source>%1 is damaged or incomplete: its size cannot be read.</source>
        <translation>%1 ist beschädigt oder unvollständig: seine Größe kann nicht gelesen werden.</translation>
    </message>
    <message>
        <source>The picture &apos;%1&apos; can no longer be found.</source>
        <translation>Das Bild &apos;%1&apos; ist nicht mehr zu finden.</translation>
    </message>
    <message>
        <source>The picture &apos;%1&apos; has changed since it was chosen; choose it again.</source>
        <translation>Das Bild &apos;%1&apos; hat sich seit seiner Auswahl geändert; wählen Sie es erneut.</translation>
    </message>
    <message>
        <source>%1 cannot be scaled to %2 x %3 pixels: that would need %4 MB, more than %5 MB.</source>
        <translation>%1 kann nicht auf %2 x %3 Pixel skaliert werden: das bräuchte %4 MB, mehr als %5 MB.</translation>
    </message>
    <message>
        <source>%1 is damaged or incomplete: it cannot be decoded (%2).</source>
        <translation>%1 ist beschädigt oder unvollständig: es kann nicht dekodiert werden (%2).</translation>
    </message>
    <message>
        <source>There is no picture to store.</source>
        <translation>Es gibt kein Bild zum Speichern.</translation>
    </message>
    <message>
        <source>The thumbnail cannot be encoded: %1.</source>
        <translation>Das Miniaturbild kann nicht kodiert werden: %1.</translation>
    </message>
</context>
<context>
    <name>Program</name>
    <message>
        <source>Korvane Lumidex Thumbnail Viewer: browse a catalogue of picture thumbnails and store new ones.</source>
        <translation>Korvane Lumidex Miniaturbild-Betrachter: einen Katalog von Miniaturbildern durchsehen und neue speichern.</translation>
    </message>
    <message>
        <source>Show this help and exit.</source>
        <translation>Diese Hilfe zeigen und beenden.</translation>
    </message>
    <message>
        <source>Show the version and exit.</source>
        <translation>Die Version zeigen und beenden.</translation>
    </message>
    <message>
        <source>The catalogue to open at start, as File, Open would open it.</source>
        <translation>Der beim Start zu öffnende Katalog, wie Datei, Öffnen ihn öffnen würde.</translation>
    </message>
    <message>
        <source>one catalogue at most, %1 given</source>
        <translation>höchstens ein Katalog, %1 angegeben</translation>
    </message>
    <message>
        <source>the catalogue&apos;s name is empty</source>
        <translation>der Name des Katalogs ist leer</translation>
    </message>
    <message>
        <source>catalogue</source>
        <translation>Katalog</translation>
    </message>
    <message>
        <source>[CATALOGUE]</source>
        <translation>[KATALOG]</translation>
    </message>
</context>
<context>
    <name>Records</name>
    <message>
        <source>The picture &apos;%1&apos; (%2 x %3 pixels) is too large to catalogue: heights and widths over 32,767 pixels cannot be stored.</source>
        <translation>Das Bild &apos;%1&apos; (%2 x %3 Pixel) ist zu groß für den Katalog: Höhen und Breiten über 32.767 Pixel können nicht gespeichert werden.</translation>
    </message>
    <message>
        <source>The picture &apos;%1&apos; can no longer be found.</source>
        <translation>Das Bild &apos;%1&apos; ist nicht mehr zu finden.</translation>
    </message>
    <message>
        <source>its name is not valid UTF-8, so a catalogue cannot hold it (rename it to store it)</source>
        <translation>sein Name ist kein gültiges UTF-8, daher kann ein Katalog ihn nicht aufnehmen (benennen Sie es um, um es zu speichern)</translation>
    </message>
    <message>
        <source>%1 does not exist</source>
        <translation>%1 existiert nicht</translation>
    </message>
    <message>
        <source>not enough memory to decode it</source>
        <translation>nicht genug Speicher, um es zu dekodieren</translation>
    </message>
</context>
<context>
    <name>lumidex::GridModel</name>
    <message>
        <source>%1 x %2 pixels</source>
        <translation>%1 x %2 Pixel</translation>
    </message>
    <message>
        <source>size %1, %2, %3</source>
        <translation>Größe %1, %2, %3</translation>
    </message>
</context>
<context>
    <name>lumidex::GridWindow</name>
    <message>
        <source>Thumbnails</source>
        <translation>Miniaturbilder</translation>
    </message>
    <message>
        <source>Tile size</source>
        <translation>Kachelgröße</translation>
    </message>
    <message>
        <source>&amp;Tile size:</source>
        <translation>&amp;Kachelgröße:</translation>
    </message>
    <message>
        <source>Thumbnail Grid</source>
        <translation>Miniaturbild-Raster</translation>
    </message>
    <message>
        <source>Thumbnail Grid - %1</source>
        <translation>Miniaturbild-Raster - %1</translation>
    </message>
    <message>
        <source>%1 records added, %2 deleted elsewhere: F5 to show</source>
        <translation>%1 Datensätze anderswo hinzugefügt, %2 gelöscht: F5 zeigt sie</translation>
    </message>
</context>
<context>
    <name>lumidex::ImageBox</name>
    <message>
        <source>The picture &apos;%1&apos; cannot be loaded: there is not enough memory.</source>
        <translation>Das Bild &apos;%1&apos; kann nicht geladen werden: es ist nicht genug Speicher vorhanden.</translation>
    </message>
    <message>
        <source>There is no picture to scale: no picture file is loaded.</source>
        <translation>Es gibt kein Bild zum Skalieren: keine Bilddatei ist geladen.</translation>
    </message>
    <message>
        <source>There is no picture to store.</source>
        <translation>Es gibt kein Bild zum Speichern.</translation>
    </message>
</context>
<context>
    <name>lumidex::TileDelegate</name>
    <message>
        <source>no picture</source>
        <translation>kein Bild</translation>
    </message>
</context>
<context>
    <name>lumidex::frmDataBase</name>
    <message>
        <source>The thumbnail size &quot;%1&quot; is not a whole number, so no records can be selected by it. The records on show are unchanged.</source>
        <translation>Die Miniaturbildgröße „%1“ ist keine ganze Zahl, daher lassen sich keine Datensätze nach ihr auswählen. Die gezeigten Datensätze sind unverändert.</translation>
    </message>
    <message>
        <source>Choose a thumbnail size in the list first.</source>
        <translation>Wählen Sie zuerst eine Miniaturbildgröße in der Liste.</translation>
    </message>
    <message>
        <source>Cancel was selected.</source>
        <translation>Abbrechen wurde gewählt.</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>Öffnen</translation>
    </message>
    <message>
        <source>Database Size: <byte value="xd"/>
</source>
        <translation>Datenbankgröße: <byte value="xd"/>
</translation>
    </message>
    <message>
        <source>All</source>
        <translation>Alle</translation>
    </message>
    <message>
        <source>There is no current record.</source>
        <translation>Es gibt keinen aktuellen Datensatz.</translation>
    </message>
    <message>
        <source>Store Image:</source>
        <translation>Bild speichern:</translation>
    </message>
    <message>
        <source>&amp;Select Image</source>
        <translation>Bild &amp;wählen</translation>
    </message>
    <message>
        <source>&amp;Store</source>
        <translation>&amp;Speichern</translation>
    </message>
    <message>
        <source>Record Selection:</source>
        <translation>Datensatzauswahl:</translation>
    </message>
    <message>
        <source>&amp;Delete All</source>
        <translation>&amp;Alle löschen</translation>
    </message>
    <message>
        <source>&amp;Last</source>
        <translation>&amp;Letzter</translation>
    </message>
    <message>
        <source>&amp;Compact Database</source>
        <translation>Datenbank &amp;komprimieren</translation>
    </message>
    <message>
        <source>&amp;First</source>
        <translation>&amp;Erster</translation>
    </message>
    <message>
        <source>&amp;Previous</source>
        <translation>&amp;Vorheriger</translation>
    </message>
    <message>
        <source>&amp;Next</source>
        <translation>&amp;Nächster</translation>
    </message>
    <message>
        <source>&amp;Delete</source>
        <translation>L&amp;öschen</translation>
    </message>
    <message>
        <source>Current/Total records</source>
        <translation>Aktueller/Alle Datensätze</translation>
    </message>
    <message>
        <source>Thumbnail Information:</source>
        <translation>Miniaturbild-Angaben:</translation>
    </message>
    <message>
        <source>&amp;Exit</source>
        <translation>&amp;Beenden</translation>
    </message>
    <message>
        <source>Image Width:</source>
        <translation>Bildbreite:</translation>
    </message>
    <message>
        <source>Thumbnail Date:</source>
        <translation>Miniaturbilddatum:</translation>
    </message>
    <message>
        <source>Image Date:</source>
        <translation>Bilddatum:</translation>
    </message>
    <message>
        <source>Thumbnail Size:</source>
        <translation>Miniaturbildgröße:</translation>
    </message>
    <message>
        <source>Image Height:</source>
        <translation>Bildhöhe:</translation>
    </message>
    <message>
        <source>Image Name:</source>
        <translation>Bildname:</translation>
    </message>
    <message>
        <source>&amp;Change Size</source>
        <translation>&amp;Größe wählen</translation>
    </message>
    <message>
        <source>Database size</source>
        <translation>Datenbankgröße</translation>
    </message>
    <message>
        <source>Choose the picture to store</source>
        <translation>Das zu speichernde Bild wählen</translation>
    </message>
    <message>
        <source>Show only the records of the chosen image name</source>
        <translation>Nur die Datensätze des gewählten Bildnamens zeigen</translation>
    </message>
    <message>
        <source>Picture</source>
        <translation>Bild</translation>
    </message>
    <message>
        <source>no picture</source>
        <translation>kein Bild</translation>
    </message>
    <message>
        <source>%1, %2 x %3 pixels</source>
        <translation>%1, %2 x %3 Pixel</translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation>&amp;Datei</translation>
    </message>
    <message>
        <source>&amp;Open</source>
        <translation>&amp;Öffnen</translation>
    </message>
    <message>
        <source>Open &amp;Server Catalogue...</source>
        <translation>&amp;Serverkatalog öffnen...</translation>
    </message>
    <message>
        <source>About</source>
        <translation>Info</translation>
    </message>
    <message>
        <source>An unexpected failure ended the command.</source>
        <translation>Ein unerwarteter Fehler hat den Befehl beendet.</translation>
    </message>
    <message>
        <source>Korvane Thumbnail Database Viewer</source>
        <translation>Korvane Miniaturbild-Datenbankbetrachter</translation>
    </message>
    <message>
        <source>Korvane Lumidex Thumbnail Viewer</source>
        <translation>Korvane Lumidex Miniaturbild-Betrachter</translation>
    </message>
    <message>
        <source>Korvane Image Database (*.MDB)|*.Mdb</source>
        <translation>Korvane-Bilddatenbank (*.MDB)|*.Mdb</translation>
    </message>
    <message>
        <source>Open Server Catalogue</source>
        <translation>Serverkatalog öffnen</translation>
    </message>
    <message>
        <source>Address of the catalogue on a PostgreSQL server:
postgresql://user@host:port/database?schema=NAME</source>
        <translation>Adresse des Katalogs auf einem PostgreSQL-Server:
postgresql://benutzer@host:port/datenbank?schema=NAME</translation>
    </message>
    <message>
        <source>Compacting Thumbnail Database<byte value="xd"/>
this may take several minutes.</source>
        <translation>Miniaturbild-Datenbank wird komprimiert<byte value="xd"/>
das kann einige Minuten dauern.</translation>
    </message>
    <message>
        <source>Compact Complete</source>
        <translation>Komprimieren fertig</translation>
    </message>
    <message>
        <source>Compact Failed</source>
        <translation>Komprimieren gescheitert</translation>
    </message>
    <message>
        <source>The catalogue was not compacted; it is as it was.

%1</source>
        <translation>Der Katalog wurde nicht komprimiert; er ist, wie er war.

%1</translation>
    </message>
    <message>
        <source>The record may have been deleted.

%1</source>
        <translation>Der Datensatz wurde vielleicht gelöscht.

%1</translation>
    </message>
    <message>
        <source>The record was not deleted.

%1</source>
        <translation>Der Datensatz wurde nicht gelöscht.

%1</translation>
    </message>
    <message>
        <source>Delete All may have deleted the records.

%1</source>
        <translation>Alle löschen hat die Datensätze vielleicht gelöscht.

%1</translation>
    </message>
    <message>
        <source>Delete All failed, and nothing was deleted.

%1</source>
        <translation>Alle löschen ist gescheitert, und nichts wurde gelöscht.

%1</translation>
    </message>
    <message>
        <source>The catalogue&apos;s name is not valid text in this system&apos;s encoding, so it cannot be opened:<byte value="xd"/>
<byte value="xd"/>
</source>
        <translation>Der Name des Katalogs ist kein gültiger Text in der Zeichenkodierung dieses Systems, daher kann er nicht geöffnet werden:<byte value="xd"/>
<byte value="xd"/>
</translation>
    </message>
    <message>
        <source>An unexpected failure ended the opening.</source>
        <translation>Ein unerwarteter Fehler hat das Öffnen beendet.</translation>
    </message>
    <message>
        <source>Korvane Lumidex Thumbnail Datase Viewer V1.0</source>
        <translation>Korvane Lumidex Miniaturbild-Datenbankbetrachter V1.0</translation>
    </message>
    <message>
        <source>About:</source>
        <translation>Info:</translation>
    </message>
    <message>
        <source>That is not the address of a catalogue on a server. An address reads postgresql://user@host:port/database, with ?schema=NAME for a catalogue in a schema of its own; use File, Open for a catalogue file.</source>
        <translation>Das ist nicht die Adresse eines Katalogs auf einem Server. Eine Adresse lautet postgresql://benutzer@host:port/datenbank, mit ?schema=NAME für einen Katalog in einem eigenen Schema; verwenden Sie Datei, Öffnen für eine Katalogdatei.</translation>
    </message>
    <message>
        <source>Pictures (*.jpg;*.jpeg;*.png;*.gif;*.bmp;*.tif;*.tiff;*.webp)|*.jpg;*.jpeg;*.png;*.gif;*.bmp;*.tif;*.tiff;*.webp|All Files (*)|*</source>
        <translation>Bilder (*.jpg;*.jpeg;*.png;*.gif;*.bmp;*.tif;*.tiff;*.webp)|*.jpg;*.jpeg;*.png;*.gif;*.bmp;*.tif;*.tiff;*.webp|Alle Dateien (*)|*</translation>
    </message>
    <message>
        <source>The thumbnail size &quot;%1&quot; is not a whole number from -32768 to 32767.</source>
        <translation>Die Miniaturbildgröße „%1“ ist keine ganze Zahl von -32768 bis 32767.</translation>
    </message>
    <message>
        <source>The thumbnail was not stored.

%1</source>
        <translation>Das Miniaturbild wurde nicht gespeichert.

%1</translation>
    </message>
    <message>
        <source>Choose a picture with Select Image before storing its thumbnail.</source>
        <translation>Wählen Sie mit „Bild wählen“ ein Bild, bevor Sie sein Miniaturbild speichern.</translation>
    </message>
    <message>
        <source>The thumbnail may have been stored.

%1</source>
        <translation>Das Miniaturbild wurde vielleicht gespeichert.

%1</translation>
    </message>
    <message>
        <source>The thumbnail was stored, but the catalogue could not be shown again.

%1</source>
        <translation>Das Miniaturbild wurde gespeichert, aber der Katalog konnte nicht wieder gezeigt werden.

%1</translation>
    </message>
    <message>
        <source>Thumbnail size to store</source>
        <translation>Zu speichernde Miniaturbildgröße</translation>
    </message>
    <message>
        <source>&amp;View</source>
        <translation>&amp;Ansicht</translation>
    </message>
    <message>
        <source>Thumbnail &amp;Grid</source>
        <translation>&amp;Miniaturbild-Raster</translation>
    </message>
    <message>
        <source>The picture file %1 no longer exists.</source>
        <translation>Die Bilddatei %1 existiert nicht mehr.</translation>
    </message>
    <message>
        <source>&amp;Refresh</source>
        <translation>&amp;Aktualisieren</translation>
    </message>
    <message>
        <source>New Catalogue</source>
        <translation>Neuer Katalog</translation>
    </message>
    <message>
        <source>Add Folder</source>
        <translation>Ordner hinzufügen</translation>
    </message>
    <message>
        <source>&amp;Edit</source>
        <translation>&amp;Bearbeiten</translation>
    </message>
    <message>
        <source>1 record put back has a new ID at the end: another program had used its ID meanwhile.</source>
        <translation>1 zurückgelegter Datensatz hat eine neue ID am Ende: ein anderes Programm hatte seine ID inzwischen verwendet.</translation>
    </message>
    <message>
        <source>%1 records put back have new IDs at the end: another program had used their IDs meanwhile.</source>
        <translation>%1 zurückgelegte Datensätze haben neue IDs am Ende: ein anderes Programm hatte ihre IDs inzwischen verwendet.</translation>
    </message>
    <message>
        <source>No picture name on show contains &quot;%1&quot;.</source>
        <translation>Kein gezeigter Bildname enthält „%1“.</translation>
    </message>
    <message>
        <source>&amp;New Catalogue...</source>
        <translation>&amp;Neuer Katalog...</translation>
    </message>
    <message>
        <source>&amp;Add Folder...</source>
        <translation>Ordner &amp;hinzufügen...</translation>
    </message>
    <message>
        <source>&amp;Recent Catalogues</source>
        <translation>&amp;Zuletzt geöffnete Kataloge</translation>
    </message>
    <message>
        <source>Reopen the &amp;Last Catalogue at Start</source>
        <translation>Beim Start den &amp;letzten Katalog wieder öffnen</translation>
    </message>
    <message>
        <source>Open a catalogue first: Add Folder stores into the catalogue on show.</source>
        <translation>Öffnen Sie zuerst einen Katalog: Ordner hinzufügen speichert in den gezeigten Katalog.</translation>
    </message>
    <message>
        <source>Adding the pictures of %1</source>
        <translation>Die Bilder von %1 werden hinzugefügt</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Added %1, rewritten %2, skipped %3 at size class %4.</source>
        <translation>Hinzugefügt %1, neu geschrieben %2, übersprungen %3 in Größenklasse %4.</translation>
    </message>
    <message>
        <source> The pictures counted are stored, the rest are not.</source>
        <translation> Die gezählten Bilder sind gespeichert, die übrigen nicht.</translation>
    </message>
    <message>
        <source>Add Folder was cancelled. </source>
        <translation>Ordner hinzufügen wurde abgebrochen. </translation>
    </message>
    <message>
        <source>&amp;Undo Delete</source>
        <translation>Löschen &amp;rückgängig</translation>
    </message>
    <message>
        <source>&amp;Find...</source>
        <translation>&amp;Suchen...</translation>
    </message>
    <message>
        <source>Find &amp;Next</source>
        <translation>&amp;Weitersuchen</translation>
    </message>
    <message>
        <source>First Record</source>
        <translation>Erster Datensatz</translation>
    </message>
    <message>
        <source>Previous Record</source>
        <translation>Vorheriger Datensatz</translation>
    </message>
    <message>
        <source>Next Record</source>
        <translation>Nächster Datensatz</translation>
    </message>
    <message>
        <source>Last Record</source>
        <translation>Letzter Datensatz</translation>
    </message>
    <message>
        <source>Find</source>
        <translation>Suchen</translation>
    </message>
    <message>
        <source>Find the next record whose picture name contains:</source>
        <translation>Den nächsten Datensatz suchen, dessen Bildname enthält:</translation>
    </message>
</context>
</TS>
