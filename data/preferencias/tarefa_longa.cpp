#include "data/preferencias/tarefa_longa.hpp"

#include <algorithm>
#include <cmath>

#include <glib.h>
#include <gio/gio.h>

namespace zerezi {

const char* nomeDoPerfil(PerfilTarefaLonga perfil) {
  switch (perfil) {
  case PerfilTarefaLonga::foco: return "foco";
  case PerfilTarefaLonga::maximo: return "maximo";
  case PerfilTarefaLonga::personalizado: return "personalizado";
  case PerfilTarefaLonga::recomendado: break;
  }
  return "recomendado";
}

std::optional<PerfilTarefaLonga> perfilDeNome(const std::string& nome) {
  for (auto p : {PerfilTarefaLonga::recomendado, PerfilTarefaLonga::foco, PerfilTarefaLonga::maximo,
                 PerfilTarefaLonga::personalizado}) {
    if (nome == nomeDoPerfil(p)) return p;
  }
  return std::nullopt;
}

LimitesTarefaLonga LimitesTarefaLonga::calcular(const HardwareTarefaLonga& hw, PerfilTarefaLonga perfil) {
  const std::int64_t c = std::clamp<std::int64_t>(hw.nucleos, 1, 4096);
  const std::int64_t m = std::clamp<std::int64_t>(hw.memoriaMb, 512, 16777216);
  const bool foco = perfil == PerfilTarefaLonga::foco;
  const bool maximo = perfil == PerfilTarefaLonga::maximo;
  LimitesTarefaLonga l;
  if (foco) {
    l.simultaneas = 1;
  } else if (maximo) {
    auto teto = std::clamp<std::int64_t>(m / 4096, 1, 4);
    l.simultaneas = std::clamp<std::int64_t>(c / 4, 1, teto);
  } else {
    l.simultaneas = (c < 8 || m < 16384) ? 1 : 2;
  }
  l.processosLocais = l.simultaneas;
  l.processosPorTarefa = foco ? 8 : maximo ? 32 : 16;
  const double fracao = foco ? 0.125 : maximo ? 0.6 : 0.25;
  auto memoria = static_cast<std::int64_t>(std::floor(static_cast<double>(m) * fracao)) / l.simultaneas;
  l.memoriaMb = std::clamp<std::int64_t>(memoria, 64, 65536);
  l.cpuPercentual = std::clamp<std::int64_t>((foco ? 25 : maximo ? 80 : 50) / l.simultaneas, 1, 80);
  l.reservaDiscoMb = m < 32768 ? 5120 : 10240;
  l.nice = foco ? 19 : 10;
  return l;
}

HardwareTarefaLonga detectarHardwareTarefaLonga(const std::string& meminfo) {
  HardwareTarefaLonga padrao;
  gchar* conteudo = nullptr;
  if (!g_file_get_contents(meminfo.c_str(), &conteudo, nullptr, nullptr)) return padrao;
  std::string texto = conteudo;
  g_free(conteudo);
  auto pos = texto.find("MemTotal:");
  if (pos == std::string::npos) return padrao;
  pos += 9;
  while (pos < texto.size() && (texto[pos] == ' ' || texto[pos] == '\t')) ++pos;
  std::int64_t kb = 0;
  bool algum = false;
  while (pos < texto.size() && texto[pos] >= '0' && texto[pos] <= '9') {
    kb = kb * 10 + (texto[pos++] - '0');
    algum = true;
  }
  if (!algum) return padrao;
  HardwareTarefaLonga hw;
  hw.memoriaMb = kb / 1024;
  hw.nucleos = static_cast<int>(g_get_num_processors());
  hw.medido = true;
  return hw;
}

PerfilTarefaLonga migrarPerfilTarefaLonga(const std::map<std::string, ValorDePreferencia>& preferencias) {
  // Values an older install stored on its own; anything else was the person's choice.
  static const std::pair<const char*, std::int64_t> padroesAntigos[] = {
      {"tarefas_longas_simultaneas", 4},          {"tarefa_longa_processos_locais", 4},
      {"tarefa_longa_processos_por_tarefa", 64},  {"tarefa_longa_memoria_por_tarefa_mb", 4096},
      {"tarefa_longa_cpu_por_tarefa_percentual", 90}, {"tarefa_longa_reserva_disco_mb", 2048},
  };
  for (const auto& [chave, antigo] : padroesAntigos) {
    auto it = preferencias.find(chave);
    if (it == preferencias.end()) continue;
    const auto* inteiro = std::get_if<std::int64_t>(&it->second);
    const auto* real = std::get_if<double>(&it->second);
    bool igual = (inteiro && *inteiro == antigo) || (real && *real == static_cast<double>(antigo));
    if (!igual) return PerfilTarefaLonga::personalizado;
  }
  return PerfilTarefaLonga::recomendado;
}

} // namespace zerezi
