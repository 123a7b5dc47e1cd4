#!/usr/bin/env bash
# A private three-node Galera cluster for the cluster test: MariaDB with wsrep on, node N serving
# SQL on 127.0.0.N (one port for all three, so the program's default port reaches each) and
# cluster traffic on 127.0.0.N as well, each with a data folder of its own under <dir>.
#
#   galera-test-cluster.sh start <dir>      writes <dir>/server.env (as mariadb-test-server.sh)
#   galera-test-cluster.sh kill <dir> <N>   kills node N at once (SIGKILL)
#   galera-test-cluster.sh stop <dir>
#
# The first node starts a new cluster; the others join it and copy its data by rsync. "start"
# exits 0 also when the cluster cannot form: server.env then holds ZVL_DB_UNAVAILABLE and why.
set -uo pipefail
export PATH="$PATH:/usr/sbin:/sbin"

mode=${1:-}
dir=${2:-}
if [[ -z "$mode" || -z "$dir" ]]; then
    echo "usage: $0 start|stop <dir> | kill <dir> <N>" >&2
    exit 2
fi
mkdir -p "$dir"
dir=$(cd "$dir" && pwd)
envfile="$dir/server.env"
provider=/usr/lib/galera/libgalera_smm.so

user=zvl
password='zvl-Test-4711'
database=zvltest
table=perioden

node_dir() { echo "$dir/node$1"; }
sock() { echo "$(node_dir "$1")/sock"; }
pidfile() { echo "$(node_dir "$1")/mariadbd.pid"; }

unavailable() {
    echo "ZVL_DB_UNAVAILABLE=$1" >"$envfile"
    echo "galera-test-cluster: $1"
    stop_all
    exit 0
}

admin() {
    local n=$1
    shift
    timeout 20 mariadb --no-defaults --protocol=socket -S "$(sock "$n")" -u root "$@"
}

running() {
    local pid
    pid=$(cat "$(pidfile "$1")" 2>/dev/null) || return 1
    kill -0 "$pid" 2>/dev/null
}

stop_node() {
    running "$1" || return 0
    local pid
    pid=$(cat "$(pidfile "$1")")
    timeout 20 mariadb-admin --no-defaults --protocol=socket -S "$(sock "$1")" -u root shutdown >/dev/null 2>&1
    for _ in $(seq 1 100); do
        kill -0 "$pid" 2>/dev/null || return 0
        sleep 0.2
    done
    kill -KILL "$pid" 2>/dev/null
}

stop_all() {
    # The joiners first, so the last one down is the one that started the cluster.
    stop_node 3
    stop_node 2
    stop_node 1
}

free_port() {
    local p
    for _ in $(seq 1 50); do
        p=$((20000 + RANDOM % 20000))
        ss -Hltn "sport = :$p" 2>/dev/null | grep -q . || { echo "$p"; return 0; }
    done
    return 1
}

# Starts node N; 0 once it is synced with the cluster.
launch() {
    local n=$1
    shift
    local nd
    nd=$(node_dir "$n")
    local ip=127.0.0.$n
    : >"$nd/error.log"
    mariadbd --no-defaults --user=root --datadir="$nd/data" --tmpdir="$nd/tmp" --socket="$(sock "$n")" \
        --pid-file="$(pidfile "$n")" --log-error="$nd/error.log" \
        --skip-networking=0 --bind-address="$ip" --port="$sql_port" --skip-name-resolve \
        --innodb-buffer-pool-size=16M --innodb-log-file-size=8M \
        --character-set-server=utf8mb4 --collation-server=utf8mb4_unicode_ci \
        --binlog-format=ROW --default-storage-engine=InnoDB --innodb-autoinc-lock-mode=2 \
        --wsrep-on=ON --wsrep-provider="$provider" --wsrep-cluster-name=zvltest \
        --wsrep-cluster-address="gcomm://127.0.0.1:$gcomm_port,127.0.0.2:$gcomm_port,127.0.0.3:$gcomm_port" \
        --wsrep-node-address="$ip:$gcomm_port" --wsrep-node-name="node$n" \
        --wsrep-provider-options="gmcast.listen_addr=tcp://$ip:$gcomm_port;ist.recv_addr=$ip:$ist_port" \
        --wsrep-sst-method=rsync --wsrep-sst-receive-address="$ip:$sst_port" \
        "$@" >"$nd/mariadbd.out" 2>&1 &
    local pid=$!
    for _ in $(seq 1 300); do
        kill -0 "$pid" 2>/dev/null || return 1
        local state
        state=$(admin "$n" -N -e "SHOW STATUS LIKE 'wsrep_local_state_comment'" 2>/dev/null | cut -f2)
        [[ "$state" == "Synced" ]] && return 0
        sleep 0.2
    done
    kill -KILL "$pid" 2>/dev/null
    return 1
}

start() {
    command -v mariadbd >/dev/null || unavailable "mariadbd is not installed (Debian package mariadb-server)"
    [[ -f "$provider" ]] || unavailable "no Galera provider at $provider (Debian package galera-4)"
    command -v rsync >/dev/null || unavailable "rsync is not installed (the joiners copy the data with it)"
    [[ "$(id -u)" -eq 0 ]] || unavailable "not root: the rsync copy to a joiner runs as nobody"
    stop_all
    rm -rf "$dir"/node* "$envfile"
    for n in 1 2 3; do
        mkdir -p "$(node_dir "$n")/data" "$(node_dir "$n")/tmp"
    done
    # The joiners' folders are written by rsync as nobody.
    chown -R nobody "$(node_dir 2)" "$(node_dir 3)"
    if ! timeout 120 mariadb-install-db --no-defaults --auth-root-authentication-method=normal \
        --skip-test-db --skip-name-resolve --datadir="$(node_dir 1)/data" >"$dir/install.log" 2>&1; then
        unavailable "mariadb-install-db failed, see $dir/install.log"
    fi
    sql_port=$(free_port) && gcomm_port=$(free_port) && ist_port=$(free_port) && sst_port=$(free_port) ||
        unavailable "no free ports"
    launch 1 --wsrep-new-cluster || unavailable "node 1 did not start a cluster, see $(node_dir 1)/error.log"
    if ! admin 1 >"$dir/setup.log" 2>&1 <<SQL; then
CREATE DATABASE $database CHARACTER SET utf8mb4;
CREATE USER '$user'@'%' IDENTIFIED BY '$password';
GRANT ALL ON $database.* TO '$user'@'%';
CREATE TABLE $database.$table (start DATETIME, end DATETIME, comment TEXT, host VARCHAR(64),
    received BIGINT, sent BIGINT, INDEX (start), UNIQUE KEY (host, start));
SQL
        unavailable "setting up the test database failed, see $dir/setup.log"
    fi
    for n in 2 3; do
        launch "$n" || unavailable "node $n did not join, see $(node_dir "$n")/error.log"
    done
    local size
    size=$(admin 3 -N -e "SHOW STATUS LIKE 'wsrep_cluster_size'" | cut -f2)
    [[ "$size" == 3 ]] || unavailable "the cluster has $size nodes, not 3"
    cat >"$envfile" <<ENV
ZVL_DB_HOST=127.0.0.1
ZVL_DB_PORT=$sql_port
ZVL_DB_USER=$user
ZVL_DB_PASSWORD=$password
ZVL_DB_DATABASE=$database
ZVL_DB_TABLE=$table
ZVL_DB_SOCKET=$(sock 1)
ENV
    echo "galera-test-cluster: three nodes on 127.0.0.1-3:$sql_port (data in $dir)"
}

kill_node() {
    local n=${3:-}
    [[ "$n" =~ ^[123]$ ]] || { echo "usage: $0 kill <dir> <N>" >&2; exit 2; }
    local pid
    pid=$(cat "$(pidfile "$n")" 2>/dev/null) || exit 1
    kill -KILL "$pid"
    while kill -0 "$pid" 2>/dev/null; do sleep 0.1; done
}

case "$mode" in
start) start ;;
kill) kill_node "$@" ;;
stop)
    stop_all
    echo "galera-test-cluster: stopped"
    ;;
*)
    echo "usage: $0 start|stop <dir> | kill <dir> <N>" >&2
    exit 2
    ;;
esac
