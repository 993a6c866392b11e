// A mission between cycles: the limits that end it, the check before each
// automatic continuation and the restart check, and what both read of an
// answer's execution record.
#include <algorithm>
#include <set>

#include <glib.h>
#include <nlohmann/json.hpp>

#include "base/texto.hpp"
#include "core/checkpoints/checkpoint_do_turno.hpp"
#include "core/missoes/ciclo_da_missao_privado.hpp"
#include "core/missoes/missoes_longas.hpp"
#include "data/registros/message.hpp"

namespace zerezi {

using namespace std::chrono_literals;

namespace ciclo_da_missao {

std::string referenciaDoCheckpoint(const ExecucaoDaTarefa& e) {
  if (e.checkpoint && e.checkpoint->json().is_object()) {
    const auto& c = e.checkpoint->json();
    if (auto id = c.find("id"); id != c.end() && id->is_string() && !id->get<std::string>().empty())
      return id->get<std::string>();
  }
  return e.pontoSeguro;
}

namespace {

bool comEfeito(const nlohmann::ordered_json& r) { return r.is_object() && r.value("tem_efeito", false) == true; }

bool concluidaComSucesso(const nlohmann::ordered_json& r) {
  const auto ok = r.find("ok");
  return r.value("estado", std::string()) == "concluida" && ok != r.end() && ok->is_boolean() && ok->get<bool>();
}

} // namespace

EstadoEfeitoOperacional estadoDoEfeito(const ExecucaoDaTarefa& e) {
  bool confirmado = false;
  for (const auto& v : e.diario) {
    const auto& r = v.json();
    if (!comEfeito(r)) continue;
    if (r.value("estado", std::string()) == "incerta") return EstadoEfeitoOperacional::incerto;
    confirmado = confirmado || concluidaComSucesso(r);
  }
  return confirmado ? EstadoEfeitoOperacional::confirmado : EstadoEfeitoOperacional::naoIniciado;
}

std::string assinaturaDoProgresso(const ExecucaoDaTarefa& e) {
  std::set<std::string> diario, arquivos;
  for (const auto& v : e.diario) {
    const auto& r = v.json();
    if (!r.is_object() || !concluidaComSucesso(r)) continue;
    std::string marca = r.value("assinatura", std::string());
    if (marca.empty()) marca = r.value("rotulo", std::string());
    if (!base::aparar(marca).empty()) diario.insert(marca);
  }
  if (e.checkpoint)
    if (const auto cp = CheckpointDoTurno::fromJson(e.checkpoint->json()))
      for (const auto& a : cp->arquivos)
        if (a.foiAlterado()) arquivos.insert(a.caminho + ":" + a.hashDepois);
  if (diario.empty() && arquivos.empty()) return "";
  const std::string texto = nlohmann::ordered_json::array({diario, arquivos}).dump();
  gchar* hex = g_compute_checksum_for_string(G_CHECKSUM_SHA256, texto.c_str(), static_cast<gssize>(texto.size()));
  std::string r(hex);
  g_free(hex);
  return r;
}

} // namespace ciclo_da_missao

bool MissoesLongas::_aplicarLimites(MissaoLonga& m, std::int64_t agora, const PoliticaMissaoLonga& politica) {
  if (!politica.missoesAtivas || !politica.continuarAutomaticamente) {
    m.estado = EstadoMissaoLonga::pausada;
    m.proximoPasso = "A continuação automática está desligada.";
    return true;
  }
  if (agora - m.iniciadaEm >= politica.duracaoMaxima.count()) {
    m.estado = EstadoMissaoLonga::limiteAtingido;
    m.proximoPasso = "A missão alcançou o tempo máximo configurado.";
    return true;
  }
  const std::int64_t teto = m.orcamentoMaximoCentavos.value_or(politica.orcamentoCentavos);
  if (teto >= 1 && m.custoCentavos >= teto) {
    m.estado = EstadoMissaoLonga::limiteAtingido;
    m.proximoPasso = "A missão alcançou o orçamento máximo configurado.";
    return true;
  }
  return false;
}

base::Tarefa<std::optional<DecisaoDaMissao>> MissoesLongas::validarEsperaDeInfraestrutura(
    std::int64_t agora, std::string conversaId, PoliticaMissaoLonga politica) {
  auto it = missoes_.find(conversaId);
  if (it == missoes_.end() || !it->second.emAndamento()) co_return std::nullopt;
  auto& m = it->second;
  // Nothing to write while the mission may still go on.
  if (!_aplicarLimites(m, agora, politica)) co_return DecisaoDaMissao{m, true, {}};
  m.atualizadaEm = agora;
  co_return co_await _pararAqui(m);
}

base::Tarefa<std::optional<DecisaoDaMissao>> MissoesLongas::prepararRetomadaAposReinicio(
    std::int64_t agora, std::string conversaId, Message mensagem, PoliticaMissaoLonga politica) {
  auto it = missoes_.find(conversaId);
  if (it == missoes_.end() || !it->second.emAndamento()) co_return std::nullopt;
  auto& m = it->second;
  m.atualizadaEm = agora;
  if (_aplicarLimites(m, agora, politica)) co_return co_await _pararAqui(m);
  const std::optional<ExecucaoDaTarefa>& execucao = mensagem.execucao;
  if (!execucao || !execucao->retomadaDisponivel) {
    m.estado = EstadoMissaoLonga::pausada;
    m.proximoPasso = "Não existe um ponto seguro confirmado para retomar.";
    co_return co_await _pararAqui(m);
  }
  std::string erro = base::aparar(mensagem.error.value_or(""));
  if (erro.empty()) erro = "execucao_interrompida";
  const FalhaOperacional falha = classificarFalhaOperacional(
      erro, {.estadoEfeito = ciclo_da_missao::estadoDoEfeito(*execucao), .temCheckpoint = true});
  const bool rede = falha.tipo == TipoFalhaOperacional::rede, ssh = falha.tipo == TipoFalhaOperacional::ssh;
  if ((rede && politica.perdaDeRede == ComportamentoPerdaMissao::pausar) ||
      (ssh && politica.perdaDeSsh == ComportamentoPerdaMissao::pausar)) {
    m.estado = EstadoMissaoLonga::pausada;
    m.proximoPasso = rede ? "A rede caiu; a política configurada exige retomada manual."
                          : "O SSH caiu; a política configurada exige retomada manual.";
    co_return co_await _pararAqui(m);
  }
  // The restart itself is no failure of the mission: no signature, no slot.
  m.ultimaMensagemId = mensagem.id();
  m.ultimoCheckpoint = ciclo_da_missao::referenciaDoCheckpoint(*execucao);
  m.proximoPasso = execucao->pontoSeguro;
  m.estado = ssh ? EstadoMissaoLonga::aguardandoSsh : rede ? EstadoMissaoLonga::aguardandoRede : EstadoMissaoLonga::ativa;
  DecisaoDaMissao d = co_await _pararAqui(m);
  d.continuar = true;
  d.atraso = falha.atraso > 0ms ? falha.atraso : std::chrono::milliseconds(1s);
  co_return d;
}

} // namespace zerezi
