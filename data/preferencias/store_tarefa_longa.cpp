// Long-task profile, its limits and the custom values that replace them.
#include <algorithm>

#include "data/preferencias/store.hpp"

namespace zerezi {

namespace {

struct Recurso {
  const char* chave;
  std::int64_t padrao;
  std::int64_t minimo;
  std::int64_t maximo;
  std::int64_t LimitesTarefaLonga::*campo;
};

const Recurso kRecursos[] = {
    {"tarefas_longas_simultaneas", 4, 1, 8, &LimitesTarefaLonga::simultaneas},
    {"tarefa_longa_processos_locais", 4, 1, 8, &LimitesTarefaLonga::processosLocais},
    {"tarefa_longa_processos_por_tarefa", 16, 4, 512, &LimitesTarefaLonga::processosPorTarefa},
    {"tarefa_longa_memoria_por_tarefa_mb", 1024, 256, 65536, &LimitesTarefaLonga::memoriaMb},
    {"tarefa_longa_cpu_por_tarefa_percentual", 50, 1, 100, &LimitesTarefaLonga::cpuPercentual},
    {"tarefa_longa_reserva_disco_mb", 5120, 256, 51200, &LimitesTarefaLonga::reservaDiscoMb},
};

const Recurso& recurso(std::int64_t LimitesTarefaLonga::*campo) {
  for (const auto& r : kRecursos)
    if (r.campo == campo) return r;
  throw std::logic_error("recurso de tarefa longa desconhecido");
}

} // namespace

PerfilTarefaLonga Store::perfilTarefaLonga() const {
  return perfilDeNome(lerTexto("tarefa_longa_perfil_v1")).value_or(PerfilTarefaLonga::recomendado);
}

std::int64_t Store::lerLimite(const std::string& chave, std::int64_t padrao, std::int64_t minimo, std::int64_t maximo,
                              std::int64_t LimitesTarefaLonga::*campo) const {
  const auto perfil = perfilTarefaLonga();
  if (perfil != PerfilTarefaLonga::personalizado) return LimitesTarefaLonga::calcular(hardware_, perfil).*campo;
  return std::clamp(lerInt(chave, padrao), minimo, maximo);
}

LimitesTarefaLonga Store::limitesParaHardware(const HardwareTarefaLonga& hw) const {
  const auto perfil = perfilTarefaLonga();
  if (perfil != PerfilTarefaLonga::personalizado) return LimitesTarefaLonga::calcular(hw, perfil);
  LimitesTarefaLonga l;
  for (const auto& r : kRecursos) l.*(r.campo) = std::clamp(lerInt(r.chave, r.padrao), r.minimo, r.maximo);
  l.nice = 10;
  return l;
}

LimitesTarefaLonga Store::limitesPerfilTarefaLonga() const { return limitesParaHardware(hardware_); }

base::Tarefa<void> Store::personalizarRecurso(std::string chave, std::int64_t valor,
                                              std::optional<HardwareTarefaLonga> hardware) {
  // Each write changes memory at once and the disk follows in order, so
  // awaiting the last one awaits them all.
  if (perfilTarefaLonga() != PerfilTarefaLonga::personalizado) {
    const auto limites = limitesParaHardware(hardware.value_or(hardware_));
    for (const auto& r : kRecursos) (void)gravar(r.chave, limites.*(r.campo));
    (void)gravar("tarefa_longa_perfil_v1", std::string("personalizado"));
  }
  return gravar(chave, valor);
}

base::Tarefa<void> Store::setPerfilTarefaLonga(PerfilTarefaLonga perfil, std::optional<HardwareTarefaLonga> hardware) {
  if (perfil != PerfilTarefaLonga::personalizado || perfil == perfilTarefaLonga())
    return gravar("tarefa_longa_perfil_v1", std::string(nomeDoPerfil(perfil)));
  const auto hw = hardware.value_or(hardware_);
  return personalizarRecurso("tarefas_longas_simultaneas", limitesParaHardware(hw).simultaneas, hw);
}

#define ZEREZI_LIMITE(getter, setter, CAMPO)                                                   \
  std::int64_t Store::getter() const {                                                         \
    const auto& r = recurso(&LimitesTarefaLonga::CAMPO);                                       \
    return lerLimite(r.chave, r.padrao, r.minimo, r.maximo, r.campo);                          \
  }                                                                                            \
  base::Tarefa<void> Store::setter(std::int64_t v) {                                           \
    const auto& r = recurso(&LimitesTarefaLonga::CAMPO);                                       \
    return personalizarRecurso(r.chave, std::clamp(v, r.minimo, r.maximo), std::nullopt);      \
  }

ZEREZI_LIMITE(maxTarefasLongasSimultaneas, setMaxTarefasLongasSimultaneas, simultaneas)
ZEREZI_LIMITE(maxProcessosLocaisTarefaLonga, setMaxProcessosLocaisTarefaLonga, processosLocais)
ZEREZI_LIMITE(maxProcessosPorTarefaLonga, setMaxProcessosPorTarefaLonga, processosPorTarefa)
ZEREZI_LIMITE(memoriaMaximaPorTarefaLongaMb, setMemoriaMaximaPorTarefaLongaMb, memoriaMb)
ZEREZI_LIMITE(cpuMaximaPorTarefaLongaPercentual, setCpuMaximaPorTarefaLongaPercentual, cpuPercentual)
ZEREZI_LIMITE(reservaMinimaDiscoTarefaLongaMb, setReservaMinimaDiscoTarefaLongaMb, reservaDiscoMb)

#undef ZEREZI_LIMITE

std::int64_t Store::orcamentoTarefaLongaCentavos() const {
  return std::clamp<std::int64_t>(lerInt("tarefa_longa_orcamento_centavos", 0), 0, 1073741824);
}
base::Tarefa<void> Store::setOrcamentoTarefaLongaCentavos(std::int64_t v) {
  return gravar("tarefa_longa_orcamento_centavos", std::clamp<std::int64_t>(v, 0, 1073741824));
}
std::int64_t Store::duracaoMaximaTarefaLongaMinutos() const {
  return std::clamp<std::int64_t>(lerInt("tarefa_longa_duracao_minutos", 480), 30, 2880);
}
base::Tarefa<void> Store::setDuracaoMaximaTarefaLongaMinutos(std::int64_t v) {
  return gravar("tarefa_longa_duracao_minutos", std::clamp<std::int64_t>(v, 30, 2880));
}

namespace {
std::string umOuPadrao(const std::string& v, const char* unico, const char* padrao) {
  return v == unico ? v : padrao;
}
} // namespace

std::string Store::perdaSshTarefaLonga() const {
  return umOuPadrao(lerTexto("tarefa_longa_perda_ssh"), "pausar", "aguardar");
}
base::Tarefa<void> Store::setPerdaSshTarefaLonga(const std::string& v) {
  return gravar("tarefa_longa_perda_ssh", umOuPadrao(v, "pausar", "aguardar"));
}
std::string Store::perdaRedeTarefaLonga() const {
  return umOuPadrao(lerTexto("tarefa_longa_perda_rede"), "pausar", "aguardar");
}
base::Tarefa<void> Store::setPerdaRedeTarefaLonga(const std::string& v) {
  return gravar("tarefa_longa_perda_rede", umOuPadrao(v, "pausar", "aguardar"));
}
std::string Store::politicaRedeTarefaLonga() const {
  return umOuPadrao(lerTexto("tarefa_longa_politica_rede"), "bloqueada", "permissoes");
}
base::Tarefa<void> Store::setPoliticaRedeTarefaLonga(const std::string& v) {
  return gravar("tarefa_longa_politica_rede", umOuPadrao(v, "bloqueada", "permissoes"));
}
bool Store::continuarTarefaLongaAutomaticamente() const {
  return lerBool("tarefa_longa_continuar_automaticamente", true);
}
base::Tarefa<void> Store::setContinuarTarefaLongaAutomaticamente(bool v) {
  return gravar("tarefa_longa_continuar_automaticamente", v);
}
bool Store::tarefasLongasAtivas() const { return lerBool("tarefas_longas_ativas", true); }
base::Tarefa<void> Store::setTarefasLongasAtivas(bool v) { return gravar("tarefas_longas_ativas", v); }
std::string Store::avisoProtecaoTarefaLonga() const { return lerTexto("tarefa_longa_aviso_protecao"); }

base::Tarefa<void> Store::registrarProtecaoTarefaLonga() {
  (void)setPerfilTarefaLonga(PerfilTarefaLonga::foco);
  return gravar("tarefa_longa_aviso_protecao", std::string("Modo foco ativado para proteger este computador."));
}

} // namespace zerezi
