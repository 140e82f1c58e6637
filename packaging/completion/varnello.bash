# bash completion for varnello: its switches, their values, and files.
# Installed as /usr/share/bash-completion/completions/varnello, where
# bash-completion loads it the first time "varnello" is completed.
# Keep the lists in step with "varnello --help".

_varnello_profiles()
{
    local dir f
    for dir in "${XDG_CONFIG_HOME:-$HOME/.config}/Varnello/profiles" /usr/share/varnello/profiles; do
        for f in "$dir"/*.ini; do
            [[ -f $f ]] || continue
            f=${f##*/}
            printf '%s\n' "${f%.ini}"
        done
    done
}

_varnello()
{
    local cur=${COMP_WORDS[COMP_CWORD]} prev=
    ((COMP_CWORD > 0)) && prev=${COMP_WORDS[COMP_CWORD - 1]}
    COMPREPLY=()

    # A switch and its value, "-OUTDIR=/tmp". Readline splits the word at "="
    # when "=" is in COMP_WORDBREAKS (the default), so the value is completed
    # alone; otherwise the whole word is, and the switch is put back in front.
    local switch= value= prefix=
    if [[ $cur == "=" ]]; then
        switch=$prev
    elif [[ $prev == "=" ]] && ((COMP_CWORD > 1)); then
        switch=${COMP_WORDS[COMP_CWORD - 2]}
        value=$cur
    elif [[ $cur == -*=* ]]; then
        switch=${cur%%=*}
        value=${cur#*=}
        prefix=$switch=
    fi

    if [[ -n $switch ]]; then
        local -a words=() found=()
        local kind= v
        case ${switch^^} in
            -OVERWRITE) words=(0 1 2 FALSE TRUE RENAME OVERWRITE SKIP) ;;
            -SILENT) words=(0 1 2 FALSE TRUE NOERRORS) ;;
            -JOBS) words=(AUTO 1 2 3 4 5 6 7 8) ;;
            -FORMAT) words=(MP3 WAV EXTRACT FLAC OPUS AAC OGG) ;;
            -BITRATE) words=(AUTO 64 96 128 160 192 256 320) ;;
            -LOUDNESS) words=(OFF -16 -23) ;;
            -COVER) words=(NONE SOURCE FRAME:10 FRAME:50 SOURCE,FRAME:10) ;;
            -TRACKS) words=(AUTO ALL 1 2 3 4) ;;
            -PROFILE) mapfile -t words < <(echo DEFAULT; _varnello_profiles) ;;
            -OUTDIR | -TOOLS) kind=-d ;;
            -OUTFILE | -FFMPEG | -FFPLAY | -MEDIAINFO) kind=-f ;;
            *) return 0 ;;
        esac
        if [[ -n $kind ]]; then
            mapfile -t found < <(compgen "$kind" -- "$value")
            compopt -o filenames 2>/dev/null
        else
            # Values in any letter case, as the program reads them.
            for v in "${words[@]}"; do
                [[ ${v^^} == "${value^^}"* ]] && found+=("$v")
            done
        fi
        for v in "${found[@]}"; do
            COMPREPLY+=("$prefix$v")
        done
        return 0
    fi

    if [[ $prev == --info ]] || [[ $cur != -* ]]; then
        mapfile -t COMPREPLY < <(compgen -f -- "$cur")
        compopt -o filenames 2>/dev/null
        return 0
    fi

    local switches="-AUTOCONVERT -AUTOCLOSE -ACCEPTALL -PROFILE= -FORMAT= -BITRATE= -LOUDNESS= -COVER= -TRACKS=
        -OUTDIR= -OUTFILE= -OVERWRITE= -SILENT -SILENT= -JOBS= -FFMPEG= -FFPLAY= -MEDIAINFO= -TOOLS=
        --tools-report --info --version --help"
    local sw
    for sw in $switches; do
        [[ ${sw^^} == "${cur^^}"* ]] && COMPREPLY+=("$sw")
    done
    # No blank after a switch that takes a value.
    [[ ${#COMPREPLY[@]} -eq 1 && ${COMPREPLY[0]} == *= ]] && compopt -o nospace 2>/dev/null
    return 0
}
complete -F _varnello varnello
