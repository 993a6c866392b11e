#include "core/tarefas/recursos_tarefa_longa.hpp"

#include <glib.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "base/texto.hpp"
#include "core/missoes/hardware_tarefa_longa.hpp"
#include "core/tarefas/tarefas.hpp"

namespace zerezi {
namespace {

constexpr std::int64_t kJanelaMs = 30 * 60 * 1000;
constexpr std::size_t kAmostrasPorTarefa = 180;
constexpr std::size_t kTarefasGuardadas = 32;
constexpr std::int64_t kIntervaloMs = 10'000;

std::string recursosLer(const std::string& caminho) {
  std::ifstream f(caminho, std::ios::binary);
  if (!f) throw std::runtime_error("não foi possível ler " + caminho);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

// Busy and idle jiffies of the whole machine, from the first line of /proc/stat.
std::pair<long long, long long> recursosCpu(const std::string& caminho) {
  const std::string texto = recursosLer(caminho);
  std::istringstream linha(texto.substr(0, texto.find('\n')));
  std::string campo;
  linha >> campo;
  std::vector<long long> v;
  while (linha >> campo) {
    long long n = 0;
    auto [fim, ec] = std::from_chars(campo.data(), campo.data() + campo.size(), n);
    if (ec != std::errc() || fim != campo.data() + campo.size()) throw std::runtime_error("linha de CPU ilegível");
    v.push_back(n);
  }
  if (v.size() < 4) throw std::runtime_error("linha de CPU curta");
  long long total = 0;
  for (std::size_t i = 0; i < v.size() && i < 8; ++i) total += v[i];
  return {total, v[3] + (v.size() >= 5 ? v[4] : 0)};
}

std::optional<double> recursosMemoria(const std::string& caminho) {
  std::istringstream mem(recursosLer(caminho));
  std::string linha;
  std::optional<long long> total, livre;
  while (std::getline(mem, linha)) {
    auto numero = [&](const char* chave, std::optional<long long>& alvo) {
      if (alvo || !linha.starts_with(chave)) return;
      std::istringstream resto(linha.substr(std::char_traits<char>::length(chave)));
      long long kb = 0;
      if (resto >> kb) alvo = kb;
    };
    numero("MemTotal:", total);
    numero("MemAvailable:", livre);
  }
  if (!total || !livre) return std::nullopt;
  return static_cast<double>(*total - *livre) / 1024.0;
}

base::Tarefa<std::optional<double>> recursosDiscoLivre(std::string pasta) {
  auto df = comandoHardware("df", {"-Pk", "--", pasta.empty() ? std::string(".") : pasta});
  const std::optional<std::string> saida = co_await std::move(df);
  if (!saida) co_return std::nullopt;
  const std::string aparada = base::aparar(*saida);
  std::istringstream ultima(aparada.substr(aparada.find_last_of('\n') == std::string::npos
                                               ? 0
                                               : aparada.find_last_of('\n') + 1));
  std::vector<std::string> campos;
  for (std::string c; ultima >> c;) campos.push_back(c);
  if (campos.size() < 4) co_return std::nullopt;
  double kb = 0;
  const std::string& quarto = campos[3];
  auto [fim, ec] = std::from_chars(quarto.data(), quarto.data() + quarto.size(), kb);
  if (ec != std::errc() || fim != quarto.data() + quarto.size()) co_return std::nan("");
  co_return kb / 1024.0;
}

bool recursosNaBateria(const std::string& pasta) {
  std::error_code ec;
  if (!std::filesystem::is_directory(pasta, ec)) return false;
  for (const auto& e : std::filesystem::directory_iterator(pasta, ec)) {
    const auto status = e.path() / "status";
    if (!std::filesystem::exists(status, ec)) continue;
    if (base::aparar(recursosLer(status.string())) == "Discharging") return true;
  }
  return false;
}

} // namespace

std::int64_t agoraDaAmostraMs() { return g_get_real_time() / 1000; }

nlohmann::ordered_json AmostraRecursosTarefa::paraPainelPareado() const {
  nlohmann::ordered_json j = {{"at", static_cast<std::int64_t>(std::floor(static_cast<double>(quando)))}};
  auto por = [&](const char* chave, const std::optional<double>& v) {
    if (v && std::isfinite(*v) && *v >= 0) j[chave] = *v;
  };
  por("cpuPc", cpuPc);
  por("memoryPcMb", memoryPcMb);
  por("freeDiskMb", freeDiskMb);
  por("cpuTask", cpuTarefa);
  por("memoryTaskMb", memoriaTarefaMb);
  por("taskDiskMb", discoTarefaMb);
  return j;
}

base::Tarefa<bool> _telaCheiaLinux() {
  const char* display = g_getenv("DISPLAY");
  if (!display || !*display) co_return false;
  auto raiz = comandoHardware("xprop", {"-root", "_NET_ACTIVE_WINDOW"});
  const std::optional<std::string> ativa = co_await std::move(raiz);
  if (!ativa) co_return false;
  static const std::regex kJanela("0x[0-9a-fA-F]+");
  std::smatch m;
  if (!std::regex_search(*ativa, m, kJanela) || m.str() == "0x0") co_return false;
  auto estado = comandoHardware("xprop", {"-id", m.str(), "_NET_WM_STATE"});
  const std::optional<std::string> propriedade = co_await std::move(estado);
  co_return propriedade && propriedade->find("_NET_WM_STATE_FULLSCREEN") != std::string::npos;
}

base::Tarefa<std::optional<AmostraRecursosTarefa>> coletarRecursosLocais(std::string pasta,
                                                                          FontesDeRecursosLocais fontes) {
  try {
    const auto antes = recursosCpu(fontes.procStat);
    co_await base::esperar(std::chrono::milliseconds(200));
    const auto depois = recursosCpu(fontes.procStat);
    AmostraRecursosTarefa a;
    const double total = static_cast<double>(depois.first - antes.first);
    if (total >= 1) {
      const double ocioso = static_cast<double>(depois.second - antes.second);
      a.cpuPc = std::clamp(100.0 * (1.0 - ocioso / total), 0.0, 100.0);
    }
    a.memoryPcMb = recursosMemoria(fontes.procMeminfo);
    auto disco = recursosDiscoLivre(pasta);
    a.freeDiskMb = co_await std::move(disco);
    a.naBateria = recursosNaBateria(fontes.fontesDeEnergia);
    if (fontes.telaCheia) {
      a.telaCheia = fontes.telaCheia();
    } else {
      auto cheia = _telaCheiaLinux();
      a.telaCheia = co_await std::move(cheia);
    }
    a.quando = agoraDaAmostraMs();
    co_return a;
  } catch (const std::exception&) {
    co_return std::nullopt;
  }
}

std::string scriptRecursosSsh(const std::string& pasta, long long pid, const std::string& tarefaId) {
  const bool idSeguro = !tarefaId.empty() && std::all_of(tarefaId.begin(), tarefaId.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
  });
  if (pid <= 0 || !idSeguro) return "exit 1\n";
  // A df that found no folder reads "nan", not 0 MiB free: a missing folder must not pass for a full disk.
  const std::string p = std::to_string(pid);
  const std::string leitura = "awk '/^cpu / {t=0;for(i=2;i<=9;i++)t+=$i;print t,$5+$6;exit}' /proc/stat)\n";
  return "set -eu\n"
         "# Valida o wrapper sem transmitir seu argv. PID reaproveitado não é tarefa.\n"
         "args=$(ps -p " + p + " -o args=)\n"
         "case \"$args\" in *\"/" + tarefaId + "/run.sh\"*) ;; *) exit 1;; esac\n"
         "cores=$(getconf _NPROCESSORS_ONLN 2>/dev/null || sysctl -n hw.ncpu)\n"
         "if [ -r /proc/stat ]; then\n"
         "  a=$(" + leitura +
         "  sleep 0.2\n"
         "  b=$(" + leitura +
         "  cpu=$(printf '%s %s\\n' \"$a\" \"$b\" | "
         "awk '{d=$3-$1;if(d>0)print 100*(1-($4-$2)/d);else print \"nan\"}')\n"
         "  mem=$(awk '/^MemTotal:/ {t=$2} /^MemAvailable:/ {a=$2} END{if(t>0 && a>0)print (t-a)/1024;else print "
         "\"nan\"}' /proc/meminfo)\n"
         "else\n"
         "  cpu=$(top -l 2 -s 1 -n 0 | awk '/CPU usage:/ {gsub(/%/,\"\",$7);v=100-$7} END {print v}')\n"
         "  mem=nan\n"
         "fi\n"
         "disco=$(df -Pk -- " + tarefas::_literalShell(pasta) +
         " 2>/dev/null | awk 'END {if (NR>1) print $4/1024; else print \"nan\"}')\n"
         "printf 'HOST %s %s %s %s\\n' \"$cores\" \"$cpu\" \"$mem\" \"$disco\"\n"
         "ps -axo pid=,ppid=,%cpu=,rss=\n"
         "printf 'END\\n'\n";
}

bool PressaoTarefaLonga::avaliar(std::int64_t quando, std::optional<double> cpu) {
  if (!cpu || !std::isfinite(*cpu) || *cpu <= 90) {
    acimaDesde.reset();
    return false;
  }
  if (!acimaDesde) acimaDesde = quando;
  return quando - *acimaDesde >= 20'000;
}

// Never destroyed: a measurement still suspended when the process ends is
// destroyed after the statics, and it leaves its mark in this object.
RecursosTarefaLonga& RecursosTarefaLonga::instance() {
  static auto* r = new RecursosTarefaLonga;
  return *r;
}

base::Tarefa<std::optional<AmostraRecursosTarefa>> RecursosTarefaLonga::medir(std::string tarefaId, Medicao medicao) {
  if (!medindo_.insert(tarefaId).second) co_return std::nullopt;
  struct Soltar {
    std::set<std::string>& medindo;
    std::string id;
    ~Soltar() { medindo.erase(id); }
  } soltar{medindo_, tarefaId};
  const std::int64_t agora = relogio();
  if (auto it = ultimaMedicao_.find(tarefaId); it != ultimaMedicao_.end() && agora - it->second < kIntervaloMs)
    co_return std::nullopt;
  ultimaMedicao_[tarefaId] = agora;
  auto rodar = medicao();
  std::optional<AmostraRecursosTarefa> amostra = co_await std::move(rodar);
  // A failed reading breaks the run of saturated samples.
  if (!amostra) pressoes_.erase(tarefaId);
  co_return amostra;
}

base::Tarefa<std::optional<AmostraRecursosTarefa>> RecursosTarefaLonga::medirLocal(std::string tarefaId,
                                                                                  std::string pasta) {
  FontesDeRecursosLocais fontes{procStat, procMeminfo, fontesDeEnergia, janelaEmTelaCheia};
  auto medida = medir(std::move(tarefaId), [pasta = std::move(pasta), fontes = std::move(fontes)] {
    return coletarRecursosLocais(pasta, fontes);
  });
  co_return co_await std::move(medida);
}

void RecursosTarefaLonga::registrar(const std::string& tarefaId, AmostraRecursosTarefa amostra) {
  std::deque<AmostraRecursosTarefa> lista;
  auto it = std::find_if(amostras_.begin(), amostras_.end(), [&](const auto& p) { return p.first == tarefaId; });
  if (it != amostras_.end()) {
    lista = std::move(it->second);
    amostras_.erase(it);
  }
  std::erase_if(lista, [&](const AmostraRecursosTarefa& a) { return amostra.quando - a.quando > kJanelaMs; });
  lista.push_back(std::move(amostra));
  while (lista.size() > kAmostrasPorTarefa) lista.pop_front();
  amostras_.emplace_back(tarefaId, std::move(lista));
  if (amostras_.size() > kTarefasGuardadas) {
    const std::string velha = amostras_.front().first;
    amostras_.erase(amostras_.begin());
    pressoes_.erase(velha);
    ultimaMedicao_.erase(velha);
  }
  notifyListeners();
}

std::vector<AmostraRecursosTarefa> RecursosTarefaLonga::de(const std::string& tarefaId) const {
  std::vector<AmostraRecursosTarefa> r;
  auto it = std::find_if(amostras_.begin(), amostras_.end(), [&](const auto& p) { return p.first == tarefaId; });
  if (it == amostras_.end()) return r;
  const std::int64_t agora = relogio();
  for (const auto& a : it->second)
    if (a.quando <= agora && a.quando >= agora - kJanelaMs) r.push_back(a);
  return r;
}

bool RecursosTarefaLonga::sobPressao(const std::string& tarefaId, const AmostraRecursosTarefa& amostra) {
  return pressoes_[tarefaId].avaliar(amostra.quando, amostra.cpuPc);
}

} // namespace zerezi
