#include "core/tarefas/isolamento_tarefa.hpp"

#include <glib.h>

#include <algorithm>

#include "base/cancelamento.hpp"
#include "base/processo.hpp"

namespace zerezi::isolamento_tarefa {

std::string textoDaPolitica(PoliticaRedeMissao rede) {
  return rede == PoliticaRedeMissao::semRede ? "PoliticaRedeMissao.semRede" : "PoliticaRedeMissao.conformePermissoes";
}

std::string nomeDoNivel(NivelIsolamentoTarefa nivel) {
  return nivel == NivelIsolamentoTarefa::forte ? "forte" : "monitorado";
}

int limiteThreadsSystemd(int processosPorTarefa) {
  return std::clamp(std::clamp(processosPorTarefa, 1, 256) * 16, 64, 4096);
}

int cpuQuotaSystemd(int cpuPercentual, int nucleos) {
  if (cpuPercentual >= 100) return 0;
  const long long quota = static_cast<long long>(nucleos > 0 ? nucleos : 1) * std::clamp(cpuPercentual, 1, 100);
  return static_cast<int>(std::clamp<long long>(quota, 1, 100000));
}

std::vector<std::string> argumentosSystemdRun(const PedidoSystemdRun& p) {
  std::vector<std::string> r = {"--user",
                                "--quiet",
                                "--wait",
                                "--collect",
                                "--unit=" + p.unidade,
                                "--working-directory=" + p.pastaDeTrabalho,
                                "--property=MemoryMax=" + std::to_string(p.memoriaMb) + "M",
                                "--property=TasksMax=" + std::to_string(limiteThreadsSystemd(p.processosPorTarefa)),
                                "--property=Nice=" + std::to_string(std::clamp(p.nice, 0, 19))};
  if (const int quota = cpuQuotaSystemd(p.cpuPercentual, p.nucleos); quota > 0)
    r.push_back("--property=CPUQuota=" + std::to_string(quota) + "%");
  if (p.rede == PoliticaRedeMissao::semRede) r.emplace_back("--property=IPAddressDeny=any");
  r.emplace_back("/bin/sh");
  r.push_back(p.script);
  return r;
}

base::Tarefa<bool> _comandoOk(std::vector<std::string> argumentos) {
  base::Cancelamento prazo;
  auto* parar = new base::Cancelamento(prazo);
  const guint fonte = g_timeout_add_seconds_full(
      G_PRIORITY_DEFAULT, 6,
      +[](gpointer p) {
        static_cast<base::Cancelamento*>(p)->cancelar();
        return G_SOURCE_REMOVE;
      },
      parar, [](gpointer p) { delete static_cast<base::Cancelamento*>(p); });
  argumentos.insert(argumentos.begin(), "systemd-run");
  bool ok = false;
  try {
    auto rodar = base::executarProcesso(std::move(argumentos), {}, prazo);
    const auto r = co_await std::move(rodar);
    ok = r.status == 0;
  } catch (const std::exception&) {
    ok = false;
  }
  const bool expirou = prazo.cancelado();
  if (!expirou) g_source_remove(fonte);
  co_return ok && !expirou;
}

base::Tarefa<DiagnosticoIsolamentoTarefa> diagnosticarIsolamentoLocal(PoliticaRedeMissao rede) {
  std::vector<std::string> argumentos = {"--user",
                                         "--quiet",
                                         "--wait",
                                         "--collect",
                                         "--unit=zerezi-probe-" + std::to_string(g_get_real_time()),
                                         "--property=MemoryMax=64M",
                                         "--property=TasksMax=4"};
  if (rede == PoliticaRedeMissao::semRede) argumentos.emplace_back("--property=IPAddressDeny=any");
  argumentos.emplace_back("/bin/true");
  auto sondar = _comandoOk(std::move(argumentos));
  const bool ok = co_await std::move(sondar);
  DiagnosticoIsolamentoTarefa d;
  d.disponivel = ok;
  if (ok) {
    d.nivel = NivelIsolamentoTarefa::forte;
    d.mecanismo = "systemd/cgroup";
    d.diagnostico = "CPU, memória, processos filhos e encerramento são impostos pelo cgroup da tarefa.";
  } else {
    d.nivel = NivelIsolamentoTarefa::monitorado;
    d.mecanismo = "monitor Zerezi";
    d.diagnostico =
        "A sessão systemd do usuário não está disponível; CPU e memória serão monitoradas de forma reativa.";
  }
  co_return d;
}

} // namespace zerezi::isolamento_tarefa
