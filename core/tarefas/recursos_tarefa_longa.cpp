#include "core/tarefas/recursos_tarefa_longa.hpp"

#include <sys/statvfs.h>
#include <glib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace zerezi {
namespace {

std::int64_t recursosAgoraMs() { return g_get_real_time() / 1000; }

std::string recursosLer(const std::string& caminho) {
  std::ifstream f(caminho);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

} // namespace

RecursosTarefaLonga& RecursosTarefaLonga::instance() {
  static RecursosTarefaLonga r;
  return r;
}

base::Tarefa<std::optional<AmostraRecursosTarefa>> RecursosTarefaLonga::medirLocal(std::string tarefaId,
                                                                                  std::string pasta) {
  const std::int64_t agora = recursosAgoraMs();
  if (medindo_.count(tarefaId)) co_return std::nullopt;
  if (auto it = ultimaMedida_.find(tarefaId); it != ultimaMedida_.end() && agora - it->second < 10000)
    co_return std::nullopt;
  medindo_.insert(tarefaId);
  ultimaMedida_[tarefaId] = agora;
  AmostraRecursosTarefa a;
  a.quando = agora;
  // The load since the previous reading of the whole computer.
  std::istringstream stat(recursosLer(procStat));
  std::string cpu;
  long long v = 0, total = 0, ocioso = 0;
  stat >> cpu;
  for (int i = 0; cpu == "cpu" && i < 10 && (stat >> v); ++i) {
    total += v;
    if (i == 3 || i == 4) ocioso += v;
  }
  if (total > 0) {
    if (cpuAnterior_ && total > cpuAnterior_->first)
      a.cpuPc = 100.0 * (1.0 - double(ocioso - cpuAnterior_->second) / double(total - cpuAnterior_->first));
    cpuAnterior_ = std::make_pair(total, ocioso);
  }
  std::istringstream mem(recursosLer(procMeminfo));
  std::string chave;
  long long kb = 0, totalKb = -1, livreKb = -1;
  std::string unidade;
  while (mem >> chave >> kb) {
    std::getline(mem, unidade);
    if (chave == "MemTotal:") totalKb = kb;
    if (chave == "MemAvailable:") livreKb = kb;
  }
  if (totalKb >= 0 && livreKb >= 0) a.memoryPcMb = (totalKb - livreKb) / 1024;
  struct statvfs s {};
  if (!pasta.empty() && statvfs(pasta.c_str(), &s) == 0)
    a.freeDiskMb = static_cast<std::int64_t>(s.f_bavail) * static_cast<std::int64_t>(s.f_frsize) / (1024 * 1024);
  // On battery: a battery that is discharging.
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(fontesDeEnergia, ec)) {
    if (recursosLer((e.path() / "type").string()).starts_with("Battery") &&
        recursosLer((e.path() / "status").string()).starts_with("Discharging"))
      a.bateria = true;
  }
  a.telaCheia = janelaEmTelaCheia && janelaEmTelaCheia();
  medindo_.erase(tarefaId);
  if (!a.cpuPc) pressaoDesde_.erase(tarefaId);
  co_return a;
}

void RecursosTarefaLonga::registrar(const std::string& tarefaId, AmostraRecursosTarefa amostra) {
  if (!historicos_.count(tarefaId)) {
    ordem_.push_back(tarefaId);
    while (ordem_.size() > 32) {
      historicos_.erase(ordem_.front());
      ordem_.pop_front();
    }
  }
  auto& h = historicos_[tarefaId];
  const std::int64_t corte = amostra.quando - 30 * 60 * 1000;
  while (!h.empty() && h.front().quando < corte) h.pop_front();
  h.push_back(amostra);
  while (h.size() > 180) h.pop_front();
  notifyListeners();
}

const std::deque<AmostraRecursosTarefa>* RecursosTarefaLonga::historico(const std::string& tarefaId) const {
  auto it = historicos_.find(tarefaId);
  return it == historicos_.end() ? nullptr : &it->second;
}

bool RecursosTarefaLonga::sobPressao(const std::string& tarefaId, const AmostraRecursosTarefa& amostra) {
  if (!amostra.cpuPc || *amostra.cpuPc <= 90) {
    pressaoDesde_.erase(tarefaId);
    return false;
  }
  auto [it, novo] = pressaoDesde_.emplace(tarefaId, amostra.quando);
  return !novo && amostra.quando - it->second >= 20000;
}

} // namespace zerezi
