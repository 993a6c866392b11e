#include "data/registros/tarefa/execucao_da_tarefa.hpp"

#include <algorithm>

#include "base/texto.hpp"
#include "data/registros/leitura_json_private.hpp"
#include "data/registros/linha.hpp"

namespace zerezi {

namespace {

using leitura::Json;

constexpr const char* kChaves[] = {"etapa",
                                   "pedido",
                                   "criterios",
                                   "evidencias",
                                   "pendencias",
                                   "exige_acao",
                                   "exige_alteracao",
                                   "exige_verificacao",
                                   "checkpoint",
                                   "trocas_de_motor",
                                   "diario",
                                   "retomada_disponivel",
                                   "ponto_seguro",
                                   "origem_retomada_id",
                                   "tentativas_retomada",
                                   "assinatura_bloqueio_anterior",
                                   "assinatura_progresso_anterior",
                                   "tipo_area_isolada",
                                   "rotulo_area_isolada",
                                   "destino_da_tarefa",
                                   "estado_da_promocao",
                                   "mudancas_na_area",
                                   "edicao_direta",
                                   "comprovante",
                                   "atualizada_em"};

const Json* lista(const Json& j, const char* chave) {
  const Json* v = leitura::valorDe(j, chave);
  if (v && !v->is_array()) throw ErroDeRegistro(std::string("valor de tipo errado em '") + chave + "'");
  return v;
}

void textoSeHouver(Json& j, const char* chave, const std::string& v) {
  if (!v.empty()) j[chave] = v;
}

} // namespace

std::optional<ExecucaoDaTarefa> ExecucaoDaTarefa::fromJson(const std::optional<std::string>& texto) {
  if (!texto || base::aparar(*texto).empty()) return std::nullopt;
  auto j = leitura::decodificar(*texto);
  if (!j || !j->is_object()) return std::nullopt;
  try {
    ExecucaoDaTarefa e;
    e.etapa = leitura::texto(*j, "etapa").value_or("analisando");
    e.pedido = leitura::forma(*j, "pedido");
    e.criterios = leitura::textosDaTarefa(*j, "criterios");
    e.evidencias = leitura::textosDaTarefa(*j, "evidencias");
    e.pendencias = leitura::textosDaTarefa(*j, "pendencias");
    const Json* acao = leitura::valorDe(*j, "exige_acao");
    e.exigeAcao = !(acao && acao->is_boolean() && !acao->get<bool>());
    e.exigeAlteracao = leitura::verdadeiro(*j, "exige_alteracao");
    e.exigeVerificacao = leitura::verdadeiro(*j, "exige_verificacao");
    if (const Json* c = leitura::valorDe(*j, "checkpoint"); c && c->is_object()) e.checkpoint = ValorJson(*c);
    if (const Json* trocas = lista(*j, "trocas_de_motor")) {
      for (const auto& t : *trocas) {
        if (t.is_object()) e.trocasDeMotor.push_back(TrocaDeMotor::fromJson(t));
      }
    }
    if (const Json* diario = lista(*j, "diario")) {
      for (const auto& d : *diario) {
        if (d.is_object()) e.diario.emplace_back(d);
      }
    }
    e.retomadaDisponivel = leitura::verdadeiro(*j, "retomada_disponivel");
    e.pontoSeguro = leitura::forma(*j, "ponto_seguro");
    e.origemRetomadaId = leitura::texto(*j, "origem_retomada_id");
    e.tentativasRetomada = leitura::numeroInteiro(*j, "tentativas_retomada").value_or(0);
    e.assinaturaBloqueioAnterior = leitura::forma(*j, "assinatura_bloqueio_anterior");
    e.assinaturaProgressoAnterior = leitura::forma(*j, "assinatura_progresso_anterior");
    e.tipoAreaIsolada = leitura::forma(*j, "tipo_area_isolada");
    e.rotuloAreaIsolada = leitura::forma(*j, "rotulo_area_isolada");
    e.destinoDaTarefa = leitura::forma(*j, "destino_da_tarefa");
    e.estadoDaPromocao = leitura::forma(*j, "estado_da_promocao");
    e.mudancasNaArea = leitura::textosDaTarefa(*j, "mudancas_na_area");
    e.edicaoDireta = leitura::verdadeiro(*j, "edicao_direta");
    if (const Json* c = leitura::valorDe(*j, "comprovante")) e.comprovante = ComprovanteDaTarefa::fromJson(*c);
    e.atualizadaEm = leitura::numeroInteiro(*j, "atualizada_em").value_or(0);
    if (e.comprovante && e.comprovante->valido()) {
      e.etapa = "concluida";
      e.retomadaDisponivel = false;
      e.pontoSeguro.clear();
    }
    for (const char* chave : kChaves) j->erase(chave);
    e.resto_ = std::move(*j);
    return e;
  } catch (const ErroDeRegistro&) {
    return std::nullopt;
  } catch (const nlohmann::json::exception&) {
    return std::nullopt;
  }
}

std::string ExecucaoDaTarefa::etapaEfetiva() const {
  return comprovante && comprovante->valido() ? std::string("concluida") : etapa;
}

bool ExecucaoDaTarefa::emAndamento() const {
  static constexpr std::string_view kEmCurso[] = {"analisando",  "planejando", "executando",
                                                  "verificando", "revisando",  "recuperando"};
  const std::string e = etapaEfetiva();
  return std::find(std::begin(kEmCurso), std::end(kEmCurso), e) != std::end(kEmCurso);
}

nlohmann::ordered_json ExecucaoDaTarefa::toJson() const {
  Json j = Json::object();
  if (const std::string e = etapaEfetiva(); !e.empty()) j["etapa"] = e;
  j["pedido"] = pedido;
  j["criterios"] = criterios;
  j["evidencias"] = evidencias;
  j["pendencias"] = pendencias;
  j["exige_acao"] = exigeAcao;
  j["exige_alteracao"] = exigeAlteracao;
  j["exige_verificacao"] = exigeVerificacao;
  if (checkpoint) j["checkpoint"] = checkpoint->json();
  if (!trocasDeMotor.empty()) {
    Json trocas = Json::array();
    for (const auto& t : trocasDeMotor) trocas.push_back(t.toJson());
    j["trocas_de_motor"] = std::move(trocas);
  }
  if (!diario.empty()) {
    Json d = Json::array();
    for (const auto& e : diario) d.push_back(e.json());
    j["diario"] = std::move(d);
  }
  if (podeRetomar()) j["retomada_disponivel"] = true;
  textoSeHouver(j, "ponto_seguro", pontoSeguro);
  if (origemRetomadaId) j["origem_retomada_id"] = *origemRetomadaId;
  if (tentativasRetomada > 0) j["tentativas_retomada"] = tentativasRetomada;
  textoSeHouver(j, "assinatura_bloqueio_anterior", assinaturaBloqueioAnterior);
  textoSeHouver(j, "assinatura_progresso_anterior", assinaturaProgressoAnterior);
  textoSeHouver(j, "tipo_area_isolada", tipoAreaIsolada);
  textoSeHouver(j, "rotulo_area_isolada", rotuloAreaIsolada);
  textoSeHouver(j, "destino_da_tarefa", destinoDaTarefa);
  textoSeHouver(j, "estado_da_promocao", estadoDaPromocao);
  if (!mudancasNaArea.empty()) j["mudancas_na_area"] = mudancasNaArea;
  if (edicaoDireta) j["edicao_direta"] = true;
  if (comprovante) j["comprovante"] = comprovante->toJson();
  j["atualizada_em"] = atualizadaEm;
  for (const auto& [chave, valor] : resto_.json().items()) {
    if (!j.contains(chave)) j[chave] = valor;
  }
  return j;
}

} // namespace zerezi
