# fish completion for luxo and vorn: their options, the values of the
# options that take one of a few, and files or folders where they take a
# path. Installed as luxo.fish, with vorn.fish a link to it.

# The folders for the value of the option being typed (--snap-dir=...).
function __luxo_folders
    __fish_complete_directories (string replace -r -- '^--[a-z-]+=' '' (commandline -ct))
end

# The drives of --mount=, then the folder after the drive.
function __luxo_mount
    set -l token (commandline -ct)
    set -l value (string replace -r -- '^--mount=' '' $token)
    if string match -qr -- '^[A-Za-z]:' $value
        set -l drive (string sub -l 2 -- $value)
        for folder in (__fish_complete_directories (string sub -s 3 -- $value))
            echo $drive$folder
        end
    else
        printf '%s\tdrive\n' C: D: E: F:
    end
end

# Whether the word typed is the start of one of vorn's /OPTIONS, short of
# its value.
function __vorn_slash_word
    string match -qr -- '^/[^=]*$' (commandline -ct)
end

# vorn's /OPTIONS.
function __vorn_slash_options
    printf '%s\n' '/BWMON'\t'black and white, no colours' \
        '/IDIR='\t'the directory the menu lists at start' \
        '/DDIR='\t'the directory of the help file' \
        '/CHARSET='\t'read the text as UTF8 or CP437'
end

for program in luxo vorn
    complete -c $program -l display -x -a 'window terminal headless' -d 'where the screen is shown'
    complete -c $program -l terminal-graphics -x -a 'auto sixel kitty cells' \
        -d 'how the terminal shows graphics'
    complete -c $program -l keys -x -d 'type these keys, then stop'
    complete -c $program -l keys-file -r -F -d 'the keys to type, from a file'
    complete -c $program -l snap-dir -x -a '(__luxo_folders)' -d 'write snapshots here'
    complete -c $program -l mount -x -a '(__luxo_mount)' -d 'make a folder a drive (L:FOLDER)'
    complete -c $program -l mono -d 'start as on a monochrome adapter'
    complete -c $program -l scale -x -d 'window size as a multiple of 640 x 480'
    complete -c $program -l scaling -x -a 'sharp integer nearest' -d 'how the window scales'
    complete -c $program -l help -d 'the options'
    complete -c $program -l version -d 'the version'
end

complete -c luxo -l export -r -F -d 'write one picture file as PNG or PBM'
complete -c luxo -l export-dir -x -a '(__luxo_folders)' \
    -d 'write a PNG or PBM of each file here'
complete -c luxo -l format -x -a 'png pbm' -d 'the export format'
complete -c luxo -l force -d 'replace existing files'
complete -c luxo -l info -d 'print what each picture file holds'
complete -c luxo -l thumbnail -x -d 'a grey thumbnail of SIZE pixels'
complete -c luxo -l contact-sheet -r -F -d 'the thumbnails of the files in a grid'
complete -c luxo -l jobs -x -d 'files read at once'
complete -c luxo -l quiet -d 'no warnings and no progress'

complete -c vorn -l convert -d 'convert printer-art files to picture files'
complete -c vorn -l out-dir -x -a '(__luxo_folders)' -d 'write the pictures here'
complete -c vorn -l sizing -x -a 'normal squeezed' -d '120 or 180 text lines a picture'
complete -c vorn -l contrast -x -a 'soft normal enhanced crispy solarized 0 1 2 3 4' \
    -d 'the contrast'
complete -c vorn -l charset -x -a 'utf-8 cp437' -d 'read the text as UTF-8 or code page 437'
complete -c vorn -l fit -x -a 'contain cover stretch' -d 'how an image fills the page'
complete -c vorn -l dither -x -a 'atkinson floyd-steinberg ordered threshold' \
    -d 'how an image becomes black and white'
complete -c vorn -l invert -d 'an image as its negative'
complete -c vorn -l force -d 'replace existing output files'
complete -c vorn -l jobs -x -d 'files converted at once'
complete -c vorn -l quiet -d 'no warnings and no progress'
complete -c vorn -n __vorn_slash_word -a '(__vorn_slash_options)'
complete -c vorn -n 'string match -qi -- "/CHARSET=*" (commandline -ct)' -f \
    -a '/CHARSET=UTF8 /CHARSET=CP437'
