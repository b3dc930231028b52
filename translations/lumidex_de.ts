<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>Companion</name>
    <message>
        <source>FILE [--size N] PICTURE_OR_FOLDER...</source>
        <translation type="unfinished"></translation>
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
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Added %1, rewritten %2, skipped %3 at size class %4 in %5.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>  skipped %1: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stopped; the pictures counted above are stored, the next %1 may or may not be, the rest are not.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stopped; the pictures counted above are stored, the rest are not.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>size class</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--size is given %1 times; give one size class per run</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--size %1: a size class is a whole number from 1 to 32767</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>skipped %1: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>added </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>rewritten </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>FILE</source>
        <translation type="unfinished"></translation>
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
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: a sound catalogue.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: DAMAGED: the integrity check found faults; keep a copy before anything writes to it.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: INCOMPLETE COPY: a copy into it stopped before it finished, so nothing opens it; remove its tables and copy again.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: NOT A CATALOGUE%2.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: could not be checked: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 does not exist</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ok</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>FAILED</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>SOURCE DESTINATION</source>
        <translation type="unfinished"></translation>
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
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Copied %1 records from %2 to %3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>a catalogue name is empty; name both catalogues</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>FILE DIR</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Writes the thumbnail of every record of the catalogue FILE into the folder DIR (made if
missing) as a picture file named &lt;ID&gt;-&lt;picture name&gt;-&lt;size class&gt;.&lt;jpg|png&gt;, so that
every record gives its own file. A file of that name in DIR is replaced; so is a symlink
of that name, and what it points to is left as it is.

Options:
  -h, --help   show this help</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>cannot make the folder %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>  record %1 (%2) has no thumbnail</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Wrote %1 thumbnails to %2.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>its stored size class is not a number a thumbnail can be made at</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>cannot write %1: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the folder cannot be made</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>FILE [--name TEXT] [--size N] [--json]</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Shows the records of the catalogue FILE in record order, one line each: ID, size class,
width x height, image date, thumbnail date, image name.

Options:
  --name TEXT  only the records whose image name is exactly TEXT
  --size N     only the records of size class N
  --json       a JSON array of objects instead, one per record
  -h, --help   show this help</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>image name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>JSON output</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--size %1: not a whole number from -32768 to 32767</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Makes FILE an empty catalogue, ready for &apos;lumidex-catalogue add&apos; and for the window&apos;s
File, Open. Refuses a FILE that already exists, whatever it holds. FILE may also be the
address of a database on a PostgreSQL server (postgresql://...): the tables are then made
in its schema, which must hold nothing yet.

Options:
  -h, --help   show this help</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Made the empty catalogue %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 already exists; choose a new file name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>cannot make %1: the folder %2 does not exist</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the file name is empty; name the catalogue to make</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>no temporary name is free in its folder</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the folder %1 cannot be read: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the folder %1 is empty, as the mount point of a disk that is not mounted is (remove the empty folder if its pictures are gone)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the folder %1 is missing from %2, where disks are mounted</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the folder %1 is gone</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 cannot be opened: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the link %1 on the way leads nowhere</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 is no longer a folder</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>it is on the disk that /etc/fstab mounts at %1, which is not mounted</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the picture is gone</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>it appeared while it was being checked</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>its link cannot be read</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>it is one of too many links in a row</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>a link to %1: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>no thumbnail</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>its name is not valid UTF-8, so a catalogue cannot hold it (rename it to store it)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source><byte value="xd"/>%1[%2%3] %4/%5  %6/s  %7 left<byte value="x1b"/>[K</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Records to delete must be visited in record order.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The records of the catalogue moved while it was read; nothing more is changed.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--name-like PATTERN</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>only records whose whole name matches: * any characters (also /),</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>? one character, [abc] or [a-z] one of a set, [!abc] none of them;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>write [[] [*] [?] for the characters themselves</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--name PATTERN</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the old spelling of --name-like, still a pattern here; deprecated,</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>as &apos;list --name&apos; takes the exact name: write --name-like instead</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--size N</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>only the records of size class N</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--name-like (or its old spelling --name) and --size may each be given once</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--%1 %2: a &apos;[&apos; opens a set of characters that no &apos;]&apos; closes, or the set is not valid; write [[] for a bracket itself</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>name pattern</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>name pattern (old spelling)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>FILE [--deep] [--prune] [--dry-run]</source>
        <translation type="unfinished"></translation>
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
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> at size </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>would refresh</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>refreshed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>would prune</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>pruned</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>failed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>record %1 holds the same picture at the same size class, and only the first such record is rewritten, as add does</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>unreachable</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Would refresh %1 and prune %2; unchanged %3, failed %4, unreachable %5 in %6. Nothing was written (--dry-run).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Refreshed %1, pruned %2, unchanged %3, failed %4, unreachable %5 in %6.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 records are of pictures that are gone; they are kept (--prune deletes them).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 records are of pictures out of reach; they were not checked and are kept.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>  failed </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>  unreachable </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stopped; the records counted above are done, the next %1 may or may not be, the others are as they were.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stopped; the records counted above are done, the others are as they were.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>compare thumbnails</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>delete records of gone pictures</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>write nothing</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>FILE OUTPUT [--name PATTERN] [--size N] [--columns C]</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Makes a contact sheet of the thumbnails stored in the catalogue FILE, in record order,
from the stored thumbnails alone (no picture is read):
  OUTPUT.png or OUTPUT.jpg  a picture of the thumbnails in a grid, each with its file
                            name and pixel size under it; when they do not fit on one
                            page of 8000 pixels, pages OUTPUT-1.png, OUTPUT-2.png, ...
  OUTPUT.html               a gallery page with the thumbnails embedded in it
  OUTPUT (a folder)         OUTPUT/index.html with the thumbnails beside it as
                            thumb&lt;ID&gt;.jpg (or .png)
The gallery&apos;s captions give the name, folder, pixel size, size class and dates; it needs
no script. Existing files of those names are replaced; a symlink of such a name is
replaced too, and what it points to is left as it is.

Options:
</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>  --columns C          thumbnails per row, 1 to 50 (default 6)
  -h, --help           show this help</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 is a file; name a folder, or a file ending in .png, .jpg or .html</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>no record of %1 is chosen; nothing was written.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Wrote %1 thumbnails on %2 pages:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--columns %1: give one whole number from 1 to %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>not a picture in a format this program reads</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>its size cannot be read from its header</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the stored name is not a full file name on this computer</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>a folder on the way may not be opened: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>a folder, not a picture</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>not a regular file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>modified %1, stored %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>now %1 x %2, stored %3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the stored thumbnail cannot be read</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the thumbnail is now %1 x %2, stored %3 x %4</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the picture&apos;s content changed (by up to %1 of 255, %2 on average)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>FILE [--name PATTERN] [--size N] [--deep] [--json]</source>
        <translation type="unfinished"></translation>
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
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>  --deep               also decode every picture and compare a fresh thumbnail with
                       the stored one (as slow as add)
  --json               a JSON array of objects instead, one per stale record
  -h, --help           show this help</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>None of the %1 records checked is stale.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 of %2 records checked are stale: %3 changed, %4 missing, %5 unreadable, %6 unreachable.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>not enough memory to decode it</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Try &apos;lumidex-catalogue %1 --help&apos;.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show this help.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Usage: lumidex-catalogue %1 %2

%3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>missing arguments; usage: lumidex-catalogue %1 %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>too many arguments; usage: lumidex-catalogue %1 %2</source>
        <translation type="unfinished"></translation>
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
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>lumidex-catalogue: unknown command &apos;%1&apos;

</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Engine</name>
    <message>
        <source>The copy in %1 does not match its source (%2); it was not finished.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>record %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the number of records</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>There is no workspace %1; only workspace 0 exists.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The catalogue has been closed.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Record sources can only be opened as dynasets.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The catalogue has no field &apos;%1&apos;.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The field &apos;%1&apos; cannot be listed a page at a time.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The record source has been closed.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The transaction has already ended.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>it has no path after the host</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>it holds a user name or password before its host</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>it names a file on another computer</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>it holds a query or a fragment (&apos;?&apos; or &apos;#&apos;)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>a &apos;%&apos; in it is not followed by two hex digits</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>it holds a zero byte (%00)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>its name is not valid text in this system&apos;s encoding</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The address &apos;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&apos; names no catalogue file on this computer: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>. Give the file&apos;s path, or a file:///... address of it.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Syntax error in the %1 &quot;%2&quot;: %3.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the end of the text</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 expected where %2 stands</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>unexpected %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The catalogue has no table &apos;%1&apos;; its only table is tblImages.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The catalogue has no column &apos;%1&apos;.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the condition is nested too deeply</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&apos;)&apos; expected where %1 stands</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the condition has too many comparisons</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>a comparison (=, &lt;&gt;, &lt;, &lt;=, &gt;, &gt;=) expected where %1 stands</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the number %1 is too large</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>a number expected after &apos;-&apos;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>a column name or a value expected where %1 stands</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>a text value is missing its closing quote</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>a name in brackets is missing its &apos;]&apos;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the character &apos;%1&apos; is not understood</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>query</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>search condition</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The value &apos;%1&apos; cannot be stored in the field %2.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The value %1 is too large for the field %2, which holds whole numbers from -32768 to 32767.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The record source has no field &apos;%1&apos;.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The current record has been deleted.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>There is no current record.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This record source lists distinct values; its records cannot be changed.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The record has been deleted, perhaps by another program.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A record source of distinct values has no record keys.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A field can only be changed after AddNew or Edit.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>There is no new or changed record to save; use AddNew or Edit first.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The field ImageName cannot be empty; every record needs an image name.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>There is no new or changed record to cancel.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Searching is not available on a record source of distinct values.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The name %1 reads as a PostgreSQL connection string holding a password, so no file is made by that name; name a catalogue on a server by its postgresql:// address.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Only a catalogue file can be compacted into a copy; %1 is on a server.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The file %1 cannot be found.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the server does not offer an encrypted connection, and the address requires one (sslmode)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the server&apos;s certificate is for another host name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the server&apos;s certificate is not signed by the certificate authority in sslrootcert, or is no longer valid</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the certificate authority file to check the server with (sslrootcert) cannot be read</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the server takes no unencrypted connection for this user and database, and the address turns encryption off (sslmode=disable)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A text holding the character NUL cannot be stored or searched for on a server.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the catalogue &apos;%1&apos; on the server &apos;%2&apos;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The database &apos;%1&apos; on the server &apos;%2&apos; uses the encoding %3, but a Lumidex catalogue needs a UTF-8 database (one created with ENCODING &apos;UTF8&apos;).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>unknown</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the catalogue &apos;%1&apos; (schema &apos;%2&apos;) on the server &apos;%3&apos;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The database &apos;%1&apos; on the server &apos;%2&apos; has no schema to hold a catalogue: its search path names none that exists.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The database &apos;%1&apos; on the server &apos;%2&apos; has no schema &apos;%3&apos;.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The connection to the server &apos;%1&apos; is not secure: %2. The database &apos;%3&apos; was not opened (%4).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the database &apos;%1&apos; on the server &apos;%2&apos;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The server &apos;%1&apos; has no database &apos;%2&apos;.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The server &apos;%1&apos; refused the user name or password for the database &apos;%2&apos;.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The server &apos;%1&apos; stopped answering: a connection got no answer within %2 seconds, so %3 cannot be opened.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The server &apos;%1&apos; cannot be reached, so %2 cannot be opened.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No PostgreSQL server answers at &apos;%1&apos; (connection refused), so %2 cannot be opened.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The server &apos;%1&apos; is not accepting connections right now (%2); try again later.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot connect to %1: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The connection to the server &apos;%1&apos; was lost, perhaps because the server was restarted; the command did not complete. The next command connects again.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 cannot be changed by this user.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This user may not read %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 cannot be changed: the server is a read-only standby.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The server &apos;%1&apos; took too long and cancelled the command on %2.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The server &apos;%1&apos; has run out of disk space, so %2 could not be changed.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 is in use by another user. Try again when they have finished.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 is not a Lumidex catalogue.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The server &apos;%1&apos; cannot store this value: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The server &apos;%1&apos; reported an error on %2: %3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The server &apos;%1&apos; stopped answering: nothing came from it for %2 seconds, nor any answer to a second connection, so the command did not complete. The next command connects again.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>tables</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 is missing</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 is %2, not a table</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 has the columns %2, not %3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 declares %2, which the format does not</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 lacks %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>other objects</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 (%2) is not part of the format</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 on %2 is not part of the format</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 (%2) is missing</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 on %2 is missing</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>none</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 is not in the Lumidex catalogue format: %2.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 was made by a newer version of Lumidex (format %2); this program reads format %3 and leaves it unchanged.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>format version</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>tblCatalogue is missing</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>tblCatalogue does not name a Lumidex catalogue</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1, expected %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>complete</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>yes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>incomplete: a copy into it was interrupted before it finished</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>integrity</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>kept by the server</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The schema &apos;%1&apos; of the database &apos;%2&apos; on the server &apos;%3&apos; already holds tables, so no catalogue is made there.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The record with ID %1 of %2 holds a value larger than %3 MB, which this program does not read or write.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The record has been deleted, perhaps by another user of %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 is incomplete: a copy into it was interrupted before it finished. Remove its tables and copy it again.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A change to %1 failed, so none of this command&apos;s changes were kept.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The connection to %1 was lost while a change was being committed, so whether the change was kept is not known. Opening the catalogue again shows what it holds.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A change to %1 failed, so it was not kept.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The record with ID %1 cannot be copied to a server: its %2 %3, which text on a server cannot hold.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The server address &apos;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&apos; is not a valid PostgreSQL connection URI (an @, /, ? or : in a user name or password is written %40, %2F, %3F or %3A).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 thumbnails belong to no record</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ok</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The file %1 does not exist.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The path %1 is a folder, not a catalogue file.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The path %1 is not an ordinary file, so it cannot be a catalogue.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>cannot open it</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>not an SQLite database (%1)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>an interrupted write left %1 to be undone; opening the catalogue once (with the window or &apos;lumidex-catalogue list&apos;) undoes it, then check again</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The file %1 was moved, replaced or deleted by another program while it was open, so nothing was changed in it. Open it again to work on it.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The file %1 is in use by another program. Try again when it has finished.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>There is not enough space on the disk to write to the file %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The file %1 is read-only, so it cannot be changed.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The file %1 is not a database.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The file %1 is damaged and cannot be read.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The file %1 cannot be opened.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>There is not enough memory to work on the file %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A disk error occurred while reading or writing the file %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The file %1 holds a value larger than %2 MB, which this program does not read or write.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The file %1 could not be read or written (%2).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The file %1 cannot be created: its folder cannot be written to.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The file %1 cannot be created.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The file %1 could not be written to disk.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The file %1 already exists.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The folder %1 does not exist.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>a CHECK constraint</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 is not part of the format</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>application id</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The file %1 is not a Lumidex catalogue.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The file %1 is a Lumidex catalogue of format version %2, which this program cannot open; it opens format version %3.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The file %1 is not in the Lumidex catalogue format: %2.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The file %1 is damaged: it fails its integrity check, so nothing was changed in it. &apos;lumidex-catalogue check&apos; shows what is wrong; keep a copy of the file before anything writes to it.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A catalogue cannot be compacted while it is being written to.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The record with ID %1 in the file %2 holds a value larger than %3 MB, which this program does not read or write.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The file %1 is empty; it is not a Lumidex catalogue.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The record with ID %1 of the source cannot be copied to a file: its %2 holds more than the %3 MB a catalogue file holds.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The compacted copy of %1 failed its integrity check and was removed; the catalogue itself is unchanged.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Imaging</name>
    <message>
        <source>the decoded picture would exceed the memory allowed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>there is not enough memory</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The stored thumbnail</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The picture &apos;%1&apos;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The file &apos;%1&apos;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 is incomplete: its data ends before the end of the picture.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The picture &apos;%1&apos; is too large to decode safely: %2 MB of compressed data, more than %3 MB.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 is not a picture in a format this program reads (JPEG, PNG, GIF, BMP, TIFF or WebP).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 is too large to decode safely: %2 x %3 pixels, more than %4 megapixels.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 is too large to decode safely: %2 x %3 pixels would need %4 MB, more than %5 MB.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 is damaged or incomplete: its header cannot be read (%2).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 is damaged: its headers disagree about its size.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 is too large to decode safely: a progressive JPEG of %2 x %3 pixels would need %4 MB, more than %5 MB.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 is damaged: it has %2 segments and %3 scans, more than any picture needs.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A thumbnail must be at least 1 pixel wide and high; %1 x %2 cannot be used.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The picture &apos;%1&apos; cannot be found.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&apos;%1&apos; is a folder, not a picture.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&apos;%1&apos; is not a picture file: it is a pipe, socket or device.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The picture &apos;%1&apos; is too large to read: %2 MB, more than %3 MB.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The picture &apos;%1&apos; cannot be read: %2.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 is empty: it holds no picture.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 is damaged or incomplete: its size cannot be read.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The picture &apos;%1&apos; can no longer be found.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The picture &apos;%1&apos; has changed since it was chosen; choose it again.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 cannot be scaled to %2 x %3 pixels: that would need %4 MB, more than %5 MB.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 is damaged or incomplete: it cannot be decoded (%2).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>There is no picture to store.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The thumbnail cannot be encoded: %1.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Records</name>
    <message>
        <source>The picture &apos;%1&apos; (%2 x %3 pixels) is too large to catalogue: heights and widths over 32,767 pixels cannot be stored.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The picture &apos;%1&apos; can no longer be found.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>lumidex::frmDataBase</name>
    <message>
        <source>The thumbnail size &quot;%1&quot; is not a whole number, so no records can be selected by it. The records on show are unchanged.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Choose a thumbnail size in the list first.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
