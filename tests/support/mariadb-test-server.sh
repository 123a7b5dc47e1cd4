#!/usr/bin/env bash
# A private MariaDB server for the database tests: its own data folder, loopback TCP only, and a
# user with a password, a database and two tables.
#
#   mariadb-test-server.sh start <dir>   writes <dir>/server.env (key=value lines)
#   mariadb-test-server.sh stop <dir>
#   mariadb-test-server.sh resume <dir>  starts a stopped one again, same data, same port
#
# The port is picked free at start, so test runs in several build trees can go side by side. The
# tests hand it to the client library as MYSQL_TCP_PORT, the library's own default-port setting,
# so the program's connect (port 0 = default) is tested as it runs for a user.
#
# "start" exits 0 also when no server can be started: server.env then holds ZVL_DB_UNAVAILABLE
# with the reason, and the tests that need the server skip with it.
set -uo pipefail
# mariadbd lives in /usr/sbin, which is not on every user's PATH.
export PATH="$PATH:/usr/sbin:/sbin"

mode=${1:-}
dir=${2:-}
if [[ -z "$mode" || -z "$dir" ]]; then
    echo "usage: $0 start|stop <dir>" >&2
    exit 2
fi
mkdir -p "$dir"
dir=$(cd "$dir" && pwd)

sock="$dir/sock"
pidfile="$dir/mariadbd.pid"
envfile="$dir/server.env"
errlog="$dir/error.log"

user=zvl
password='zvl-Test-4711'
database=zvltest
table=perioden
backtick_table='zeit`raum'

admin() {
    timeout 20 mariadb --no-defaults --protocol=socket -S "$sock" -u root "$@"
}

server_pid() {
    [[ -s "$pidfile" ]] && cat "$pidfile"
}

running() {
    local pid
    pid=$(server_pid) || return 1
    kill -0 "$pid" 2>/dev/null
}

unavailable() {
    echo "ZVL_DB_UNAVAILABLE=$1" >"$envfile"
    echo "mariadb-test-server: $1"
    exit 0
}

stop_server() {
    running || return 0
    local pid
    pid=$(server_pid)
    timeout 20 mariadb-admin --no-defaults --protocol=socket -S "$sock" -u root shutdown >/dev/null 2>&1
    for _ in $(seq 1 100); do
        kill -0 "$pid" 2>/dev/null || return 0
        sleep 0.2
    done
    echo "mariadb-test-server: no shutdown after 20 s, killing $pid"
    kill -KILL "$pid" 2>/dev/null
    return 0
}

port_in_use() {
    ss -Hltn "sport = :$1" 2>/dev/null | grep -q .
}

# Starts mariadbd on the given port; 0 when it answers, 1 when it ended (see error.log).
launch() {
    local port=$1
    local as_user=()
    [[ "$(id -u)" -eq 0 ]] && as_user=(--user=root)
    : >"$errlog"
    mariadbd --no-defaults "${as_user[@]}" --datadir="$dir/data" --tmpdir="$dir/tmp" \
        --socket="$sock" --pid-file="$pidfile" --log-error="$errlog" \
        --skip-networking=0 --bind-address=127.0.0.1 --port="$port" \
        --skip-log-bin --innodb-buffer-pool-size=16M --innodb-log-file-size=8M \
        --character-set-server=utf8mb4 --collation-server=utf8mb4_unicode_ci >"$dir/mariadbd.out" 2>&1 &
    local pid=$!
    for _ in $(seq 1 300); do
        if ! kill -0 "$pid" 2>/dev/null; then
            return 1
        fi
        if timeout 5 mariadb-admin --no-defaults --protocol=socket -S "$sock" -u root ping >/dev/null 2>&1; then
            return 0
        fi
        sleep 0.2
    done
    kill -KILL "$pid" 2>/dev/null
    return 1
}

start() {
    command -v mariadbd >/dev/null || unavailable "mariadbd is not installed (Debian package mariadb-server)"
    command -v mariadb-install-db >/dev/null || unavailable "mariadb-install-db is not installed"
    stop_server
    rm -rf "$dir/data" "$dir/tmp" "$envfile"
    mkdir -p "$dir/data" "$dir/tmp"
    if ! timeout 120 mariadb-install-db --no-defaults --auth-root-authentication-method=normal \
        --skip-test-db --skip-name-resolve --datadir="$dir/data" >"$dir/install.log" 2>&1; then
        unavailable "mariadb-install-db failed, see $dir/install.log"
    fi

    local port started=""
    for _ in 1 2 3 4 5 6 7 8; do
        port=$((20000 + RANDOM % 20000))
        port_in_use "$port" && continue
        if launch "$port"; then
            started=yes
            break
        fi
        grep -q "Address already in use" "$errlog" || break
    done
    if [[ -z "$started" ]]; then
        local last
        last=$(cat "$errlog" "$dir/mariadbd.out" 2>/dev/null | grep -v '^\s*$' | tail -n 1)
        unavailable "mariadbd did not start ($last), see $errlog"
    fi

    local q_bt=${backtick_table//\`/\`\`}
    if ! admin >"$dir/setup.log" 2>&1 <<SQL; then
CREATE DATABASE $database CHARACTER SET utf8mb4;
CREATE USER '$user'@'localhost' IDENTIFIED BY '$password';
CREATE USER '$user'@'127.0.0.1' IDENTIFIED BY '$password';
GRANT ALL ON $database.* TO '$user'@'localhost';
GRANT ALL ON $database.* TO '$user'@'127.0.0.1';
CREATE TABLE $database.$table (start DATETIME, end DATETIME, comment TEXT);
CREATE TABLE $database.\`$q_bt\` (start DATETIME, end DATETIME, comment TEXT);
SQL
        unavailable "setting up the test database failed, see $dir/setup.log"
    fi

    cat >"$envfile" <<ENV
ZVL_DB_HOST=127.0.0.1
ZVL_DB_PORT=$port
ZVL_DB_USER=$user
ZVL_DB_PASSWORD=$password
ZVL_DB_DATABASE=$database
ZVL_DB_TABLE=$table
ZVL_DB_BACKTICK_TABLE=$backtick_table
ZVL_DB_SOCKET=$sock
ENV
    echo "mariadb-test-server: listening on 127.0.0.1:$port (data in $dir)"
}

resume() {
    running && return 0
    local port
    port=$(sed -n 's/^ZVL_DB_PORT=//p' "$envfile" 2>/dev/null)
    [[ -n "$port" ]] || { echo "mariadb-test-server: no port in $envfile" >&2; exit 1; }
    launch "$port" || { echo "mariadb-test-server: mariadbd did not start again, see $errlog" >&2; exit 1; }
}

case "$mode" in
start) start ;;
resume) resume ;;
stop)
    stop_server
    echo "mariadb-test-server: stopped"
    ;;
*)
    echo "usage: $0 start|stop|resume <dir>" >&2
    exit 2
    ;;
esac
