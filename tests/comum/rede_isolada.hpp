#pragma once
// A network namespace joined to this one by a veth pair with private 10.x
// addresses: a second computer on a home network, for tests run as root.
// Without the rights (or `ip`), `pronta()` is false and `motivo()` says why.
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <vector>

namespace teste {

class RedeIsolada {
public:
  RedeIsolada() {
    static std::atomic<int> serie{0};
    const int n = serie++;
    const std::string id = std::to_string(::getpid() % 100000) + "x" + std::to_string(n);
    ns_ = "zz" + id;
    fora_ = "vz" + id + "a";
    dentro_ = "vz" + id + "b";
    const int rede = 64 + (::getpid() + n * 7) % 120;
    ipFora_ = "10." + std::to_string(rede) + "." + std::to_string(n % 250) + ".1";
    ipDentro_ = "10." + std::to_string(rede) + "." + std::to_string(n % 250) + ".2";
    if (::geteuid() != 0) {
      motivo_ = "network namespaces need root";
      return;
    }
    const std::vector<std::string> passos = {
        "ip netns add " + ns_,
        "ip link add " + fora_ + " type veth peer name " + dentro_,
        "ip link set " + dentro_ + " netns " + ns_,
        "ip addr add " + ipFora_ + "/24 dev " + fora_,
        "ip link set " + fora_ + " up",
        "ip netns exec " + ns_ + " ip addr add " + ipDentro_ + "/24 dev " + dentro_,
        "ip netns exec " + ns_ + " ip link set " + dentro_ + " up",
        "ip netns exec " + ns_ + " ip link set lo up",
    };
    for (const auto& p : passos) {
      if (std::system((p + " >/dev/null 2>&1").c_str()) != 0) {
        motivo_ = "could not run: " + p;
        desfazer();
        return;
      }
    }
    pronta_ = true;
  }
  ~RedeIsolada() { desfazer(); }
  RedeIsolada(const RedeIsolada&) = delete;
  RedeIsolada& operator=(const RedeIsolada&) = delete;

  bool pronta() const { return pronta_; }
  const std::string& motivo() const { return motivo_; }
  const std::string& nome() const { return ns_; }
  // This side's address and the namespace's.
  const std::string& ipFora() const { return ipFora_; }
  const std::string& ipDentro() const { return ipDentro_; }
  // The argument list that runs `argv` inside the namespace.
  std::vector<std::string> dentro(std::vector<std::string> argv) const {
    std::vector<std::string> r = {"ip", "netns", "exec", ns_};
    r.insert(r.end(), argv.begin(), argv.end());
    return r;
  }

private:
  void desfazer() {
    std::system(("ip link del " + fora_ + " >/dev/null 2>&1").c_str());
    std::system(("ip netns del " + ns_ + " >/dev/null 2>&1").c_str());
    pronta_ = false;
  }
  std::string ns_, fora_, dentro_, ipFora_, ipDentro_, motivo_;
  bool pronta_ = false;
};

} // namespace teste
