#include "core/tarefas/controle_foco_tarefa.hpp"

#include <glib.h>

#include <regex>
#include <stdexcept>

#include "base/processo.hpp"
#include "base/texto.hpp"
#include "core/tarefas/isolamento_tarefa.hpp"

namespace zerezi {

extern const char* const kProgramaControleFoco;

namespace {

bool focoIdSeguro(const std::string& id) {
  static const std::regex kId("^[a-zA-Z0-9_-]+$");
  return std::regex_match(id, kId);
}

void focoTrocar(std::string& texto, const std::string& marca, const std::string& valor) {
  for (auto i = texto.find(marca); i != std::string::npos; i = texto.find(marca, i + valor.size()))
    texto.replace(i, marca.size(), valor);
}

} // namespace

ResultadoControleFoco ResultadoControleFoco::ler(const std::string& saida) {
  const std::string s = base::aparar(saida);
  if (s == "OK") return {true, std::nullopt};
  static const std::regex kNice("^OK NICE:(1[0-9]|20)( DARWIN)?$");
  std::smatch m;
  if (!std::regex_match(s, m, kNice)) return {};
  const int n = std::stoi(m[1].str());
  // Only macOS goes up to 20; on Linux that is no priority a resume sets.
  if (n == 20 && !m[2].matched) return {};
  return {true, n};
}

std::string scriptControleFocoPosix(const ParametrosControleFoco& p) {
  const int niceMaximo = p.pausar ? 20 : 19;
  const bool valido = p.cpuPercentual >= 1 && p.cpuPercentual <= 100 && p.memoriaMb >= 1 && p.nice >= 10 &&
                      p.nice <= niceMaximo && p.nucleos >= 1 && p.pid >= 1 && p.processosPorTarefa >= 1 &&
                      focoIdSeguro(p.id) && (p.unidade.empty() || p.unidade == "zerezi-task-" + p.id);
  if (!valido) return "exit 1";
  std::string s = kProgramaControleFoco;
  focoTrocar(s, "@PID@", std::to_string(p.pid));
  focoTrocar(s, "@ID@", p.id);
  focoTrocar(s, "@NICE@", std::to_string(p.nice));
  focoTrocar(s, "@UNIT@", p.unidade);
  focoTrocar(s, "@PAUSE@", p.pausar ? "1" : "0");
  focoTrocar(s, "@MEMBYTES@", std::to_string(static_cast<long long>(p.memoriaMb) * 1048576LL));
  focoTrocar(s, "@MEMMB@", std::to_string(p.memoriaMb));
  focoTrocar(s, "@QUOTA@", std::to_string(static_cast<long long>(p.cpuPercentual) * p.nucleos));
  focoTrocar(s, "@THREADS@", std::to_string(isolamento_tarefa::limiteThreadsSystemd(p.processosPorTarefa)));
  return s;
}

base::Tarefa<std::optional<std::string>> _executarControlePosix(std::vector<std::string> argumentos) {
  // timeout sends TERM after 4 s, so the program's own clean-up runs, and
  // ends it outright 2 s later.
  std::vector<std::string> comando = {"timeout", "--kill-after=2s", "4s", "/bin/sh"};
  comando.insert(comando.end(), argumentos.begin(), argumentos.end());
  std::optional<base::ResultadoDeProcesso> r;
  try {
    auto processo = base::executarProcesso(std::move(comando));
    r = co_await std::move(processo);
  } catch (const std::runtime_error&) {
    r.reset();
  }
  if (!r || r->status != 0) co_return std::nullopt;
  if (!g_utf8_validate(r->saida.data(), static_cast<gssize>(r->saida.size()), nullptr)) co_return std::nullopt;
  co_return std::move(r->saida);
}

base::Tarefa<ResultadoControleFoco> executarControleFocoPosix(std::string programa) {
  auto execucao = _executarControlePosix({"-c", std::move(programa)});
  std::optional<std::string> saida = co_await std::move(execucao);
  co_return saida ? ResultadoControleFoco::ler(*saida) : ResultadoControleFoco{};
}

base::Tarefa<ResultadoControleFoco> controlarFocoLocalComResultado(ParametrosControleFoco p) {
  if (p.pid <= 0 || !focoIdSeguro(p.id)) co_return ResultadoControleFoco{};
  auto execucao = executarControleFocoPosix(scriptControleFocoPosix(p));
  ResultadoControleFoco r = co_await std::move(execucao);
  co_return r;
}

} // namespace zerezi
