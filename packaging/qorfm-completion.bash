# bash completion for qorfm(1)
#
# qorfm [--port N] IP COMMAND ARGS, or COMMAND before IP; records PATH, collect and help take
# no address. Commands and options complete; so do the values that are local names (the
# folder of --to, the files of --panels and --report, a local records PATH, tftp-get's LOCAL)
# and --on-conflict's two words. Names on a panel's card cannot be known without connecting.

_qorfm_panel_commands='identify ls rm rename backup get move records tftp-get'

# The options of COMMAND; with a second argument, only those that take a value.
_qorfm_options()
{
    local with_value=${2:-}
    case $1 in
        backup) [[ -n $with_value ]] || echo '--all --help' ;;
        get | move)
            if [[ -n $with_value ]]; then echo '--to --on-conflict'
            else echo '--to --auto-folders --add-csv-ext --on-conflict --quiet --help'; fi ;;
        records)
            if [[ -n $with_value ]]; then echo '--first --last --from --to --count --follow'
            else echo '--all --first --last --from --to --count --info --follow --quiet --help'; fi ;;
        collect)
            if [[ -n $with_value ]]; then echo '--to --panels --pattern --jobs --panel-timeout --report'
            else echo '--to --panels --pattern --auto-folders --add-csv-ext --move --jobs --panel-timeout --report --quiet --help'; fi ;;
        tftp-get) [[ -n $with_value ]] || echo '--quiet --help' ;;
        *) [[ -n $with_value ]] || echo '--help' ;;
    esac
}

_qorfm_is_dotted_quad()
{
    [[ $1 =~ ^[0-9]{1,3}\.[0-9]{1,3}\.[0-9]{1,3}\.[0-9]{1,3}$ ]]
}

_qorfm_local_names()
{
    local IFS=$'\n'
    compopt -o filenames 2>/dev/null
    COMPREPLY=($(compgen "$1" -- "$2"))
}

_qorfm()
{
    local cur=${COMP_WORDS[COMP_CWORD]} prev=
    ((COMP_CWORD > 0)) && prev=${COMP_WORDS[COMP_CWORD - 1]}
    COMPREPLY=()

    # The words before the cursor: --port and its value, the address, the command, and the
    # command's operands (option values and options left out).
    local i=1 word command= address= port= options_ended= operands=()
    while ((i < COMP_CWORD)); do
        word=${COMP_WORDS[i]}
        if [[ -z $command ]]; then
            if [[ $word == --port && -z $address ]]; then
                # The cursor on the port number.
                ((i + 1 == COMP_CWORD)) && return
                port=yes
                ((i += 2))
                continue
            elif [[ " $_qorfm_panel_commands " == *" $word "* ]]; then
                command=$word
            elif [[ ($word == collect || $word == help) && -z $address && -z $port ]]; then
                command=$word
            else
                address=$word
            fi
        elif [[ -z $options_ended && $word == -- && ($command == get || $command == move) ]]; then
            options_ended=yes
        elif [[ -z $options_ended && $word == -* ]]; then
            [[ " $(_qorfm_options "$command" value) " == *" $word "* ]] && ((i++))
        else
            operands+=("$word")
        fi
        ((i++))
    done

    if [[ -z $command ]]; then
        if [[ $cur == -* ]]; then
            local options='--port'
            ((COMP_CWORD == 1)) && options='--port --version --help'
            [[ -z $address && -z $port ]] && COMPREPLY=($(compgen -W "$options" -- "$cur"))
        elif [[ -n $address || -n $port ]]; then
            COMPREPLY=($(compgen -W "$_qorfm_panel_commands" -- "$cur"))
        else
            COMPREPLY=($(compgen -W "$_qorfm_panel_commands collect help" -- "$cur"))
        fi
        return
    fi

    if [[ $command == help ]]; then
        ((${#operands[@]} == 0)) && COMPREPLY=($(compgen -W "$_qorfm_panel_commands collect" -- "$cur"))
        return
    fi

    if [[ -z $options_ended && $prev == -* && " $(_qorfm_options "$command" value) " == *" $prev "* ]]; then
        case $command:$prev in
            get:--to | move:--to | collect:--to) _qorfm_local_names -d "$cur" ;;
            collect:--panels | collect:--report) _qorfm_local_names -f "$cur" ;;
            *:--on-conflict) COMPREPLY=($(compgen -W 'skip overwrite' -- "$cur")) ;;
        esac
        return
    fi

    if [[ -z $options_ended && $cur == -* ]]; then
        COMPREPLY=($(compgen -W "$(_qorfm_options "$command")" -- "$cur"))
        return
    fi

    # The operand at the cursor. Without an address before the command, the first operand is
    # the address, or for records a local file's path.
    local n=${#operands[@]}
    if [[ -z $address && $command != collect ]]; then
        if ((n == 0)); then
            [[ $command == records ]] && _qorfm_local_names -f "$cur"
            return
        fi
        ((n--))
        [[ $command == records ]] && ! _qorfm_is_dotted_quad "${operands[0]}" && return
    fi
    # tftp-get REMOTE LOCAL: LOCAL is a file of this computer.
    if [[ $command == tftp-get ]] && ((n == 1)); then
        _qorfm_local_names -f "$cur"
    fi
}

complete -F _qorfm qorfm
