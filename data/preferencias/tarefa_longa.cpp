#include "data/preferencias/tarefa_longa.hpp"

#include <algorithm>
#include <cmath>
#include <string_view>

#include <glib.h>
#include <gio/gio.h>
#include <nlohmann/json.hpp>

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

namespace {

struct CampoDoLimite {
  const char* chave;
  std::int64_t LimitesTarefaLonga::*campo;
  std::int64_t minimo;
  std::int64_t maximo;
};

constexpr CampoDoLimite kCamposDoLimite[] = {
    {"simultaneas", &LimitesTarefaLonga::simultaneas, 1, 8},
    {"processosLocais", &LimitesTarefaLonga::processosLocais, 1, 8},
    {"processosPorTarefa", &LimitesTarefaLonga::processosPorTarefa, 1, 512},
    {"memoriaMb", &LimitesTarefaLonga::memoriaMb, 64, 65536},
    {"cpuPercentual", &LimitesTarefaLonga::cpuPercentual, 1, 100},
    {"reservaDiscoMb", &LimitesTarefaLonga::reservaDiscoMb, 0, std::int64_t{1} << 40},
    {"nice", &LimitesTarefaLonga::nice, 10, 20},
};

} // namespace

nlohmann::ordered_json LimitesTarefaLonga::toJson() const {
  nlohmann::ordered_json j = nlohmann::ordered_json::object();
  for (const auto& c : kCamposDoLimite) j[c.chave] = this->*(c.campo);
  return j;
}

std::optional<LimitesTarefaLonga> LimitesTarefaLonga::deJson(const nlohmann::json& valor) {
  if (!valor.is_object()) return std::nullopt;
  LimitesTarefaLonga l;
  for (const auto& c : kCamposDoLimite) {
    auto it = valor.find(c.chave);
    if (it == valor.end() || !it->is_number_integer()) return std::nullopt;
    // Beyond int64, get<int64_t> would wrap into range.
    if (it->is_number_unsigned() && it->get<std::uint64_t>() > static_cast<std::uint64_t>(c.maximo))
      return std::nullopt;
    const auto v = it->get<std::int64_t>();
    if (v < c.minimo || v > c.maximo) return std::nullopt;
    l.*(c.campo) = v;
  }
  return l;
}

HardwareTarefaLonga detectarHardwareTarefaLonga(const std::string& meminfo) {
  gchar* conteudo = nullptr;
  if (!g_file_get_contents(meminfo.c_str(), &conteudo, nullptr, nullptr)) return kHardwareDeReserva;
  const std::string texto = conteudo;
  g_free(conteudo);
  // The first line that starts with the key, then blanks and the kB figure.
  for (std::size_t inicio = 0; inicio < texto.size();) {
    std::size_t fim = texto.find('\n', inicio);
    if (fim == std::string::npos) fim = texto.size();
    const std::string_view linha(texto.data() + inicio, fim - inicio);
    inicio = fim + 1;
    if (!linha.starts_with("MemTotal:")) continue;
    std::size_t pos = 9;
    const std::size_t brancos = pos;
    while (pos < linha.size() && (linha[pos] == ' ' || linha[pos] == '\t')) ++pos;
    const std::size_t digitos = pos;
    while (pos < linha.size() && linha[pos] >= '0' && linha[pos] <= '9') ++pos;
    if (digitos == brancos || pos == digitos || pos - digitos > 15) return kHardwareDeReserva;
    const std::int64_t kb = std::stoll(std::string(linha.substr(digitos, pos - digitos)));
    return {.nucleos = static_cast<int>(g_get_num_processors()), .memoriaMb = kb / 1024, .medido = true};
  }
  return kHardwareDeReserva;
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
    if (it == preferencias.end()) continue; // never stored: the old default held
    const auto* inteiro = std::get_if<std::int64_t>(&it->second);
    const auto* real = std::get_if<double>(&it->second);
    bool igual = (inteiro && *inteiro == antigo) || (real && *real == static_cast<double>(antigo));
    if (!igual) return PerfilTarefaLonga::personalizado;
  }
  return PerfilTarefaLonga::recomendado;
}

} // namespace zerezi
