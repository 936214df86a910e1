# bash completion for tolvane. The flags come from the installed program's own --help, so they
# stay those of the version installed.
_tolvane() {
    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]}
    if ((COMP_CWORD == 1)); then
        COMPREPLY=($(compgen -W "find-unit find-declaration add-unit rename-unit find-project --help --version" -- "$cur"))
        return
    fi
    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W "$("${COMP_WORDS[0]}" "${COMP_WORDS[1]}" --help 2>/dev/null |
            grep -o -- '--[a-z][a-z-]*' | sort -u)" -- "$cur"))
        return
    fi
    case $prev in
        --project) COMPREPLY=($(compgen -f -X '!*.@(dpr|dpk|lpr|lpi|bpg)' -- "$cur")) ;;
        --group) COMPREPLY=($(compgen -f -X '!*.bpg' -- "$cur")) ;;
        --path) COMPREPLY=($(compgen -d -- "$cur")) ;;
        *) COMPREPLY=($(compgen -f -- "$cur")) ;;
    esac
}
complete -o filenames -o bashdefault -F _tolvane tolvane
