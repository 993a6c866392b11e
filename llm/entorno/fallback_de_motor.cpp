#include "llm/entorno/fallback_de_motor.hpp"

#include <algorithm>
#include <array>
#include <set>

#include <glib.h>
#include <nlohmann/json.hpp>

#include "base/json_campos.hpp"
#include "base/texto.hpp"
#include "data/registros/controles_de_terminal.hpp"
#include "llm/ciclo/contexto_interno.hpp"
#include "llm/entorno/recusa_da_conta.hpp"
#include "llm/falha_operacional/falha_operacional.hpp"
#include "rede/llm_exception.hpp"
#include "rede/transporte_http.hpp"

namespace zerezi {

namespace {

using ojson = nlohmann::ordered_json;

using texto_da_falha::contem;
using texto_da_falha::contemAlgum;

// The provider failure's operational kind, for a turn that may switch
// engines, whose effect had not started and that has no checkpoint.
FalhaOperacional classificarFalhaDoProvedor(const LlmException& falha) {
  return classificarFalhaOperacional(std::make_exception_ptr(falha), {.podeTrocarMotor = true});
}

TipoDeFalhaDoMotor doOperacional(TipoFalhaOperacional tipo, const std::optional<int>& status) {
  using T = TipoFalhaOperacional;
  using M = TipoDeFalhaDoMotor;
  switch (tipo) {
  case T::rede:
  case T::ssh:
    return M::conexao;
  case T::credencial:
    return M::credencial;
  case T::conta:
    return M::saldo;
  case T::permissao:
  case T::disco:
    return M::permissao;
  case T::transporte:
    return status == 429 ? M::limiteTemporario : M::timeout;
  case T::modelo:
    return M::indisponivel;
  case T::ferramenta:
    return M::ferramentaInvalida;
  case T::cancelamento:
    return M::cancelamento;
  case T::processo:
  case T::suspensao:
  case T::atualizacao:
  case T::desconhecida:
    return M::desconhecida;
  }
  return M::desconhecida;
}

std::string textoDoDestino(const ojson& v) { return v.is_string() ? v.get<std::string>() : v.dump(); }

const ojson* entradaDoModelo(const ProviderProfile& perfil, const std::string& modelo) {
  const ojson& info = perfil.modelInfo.json();
  if (!info.is_object()) return nullptr;
  auto it = info.find(modelo);
  if (it == info.end() || !it->is_object()) return nullptr;
  return &*it;
}

std::string chaveDoMotor(const std::string& id, const std::string& modelo) { return id + '\0' + modelo; }

} // namespace

std::string paraTexto(TipoDeFalhaDoMotor tipo) {
  static constexpr std::array<const char*, 12> kNomes{
      "permissao",        "saldo",   "respostaVazia", "cicloEsgotado", "ferramentaInvalida", "conexao", "credencial",
      "limiteTemporario", "timeout", "indisponivel",  "cancelamento",  "desconhecida"};
  return std::string("TipoDeFalhaDoMotor.") + kNomes[static_cast<std::size_t>(tipo)];
}

DiagnosticoDoMotor diagnosticarFalhaDoMotor(const LlmException& falha) {
  using M = TipoDeFalhaDoMotor;
  const std::string& texto = falha.error();
  if (contem(texto, "checkpoint_incompleto")) {
    return {M::permissao, false, "confira os arquivos e o checkpoint antes de continuar"};
  }
  if (RecusaDaConta::de(falha)) return {M::saldo, false, "a conta está sem saldo ou atingiu o limite do plano"};
  if (falha.status() == 402) return {M::saldo, false, "saldo indisponível"};
  const std::string baixo = base::minusculas(texto);
  if (contemAlgum(baixo, {"resposta_vazia", "resposta vazia", "sem escrever nada"})) {
    return {M::respostaVazia, true, "o motor terminou sem resposta"};
  }
  if (contemAlgum(baixo, {"fallback_ferramentas_esgotadas", "voltas demais", "ciclo de ferramentas"})) {
    return {M::cicloEsgotado, true, "o motor não concluiu o ciclo de ferramentas"};
  }
  if (contem(baixo, "tool_call") || contem(baixo, "chamada de ferramenta") ||
      (contem(baixo, "json") && contem(baixo, "ferrament"))) {
    return {M::ferramentaInvalida, true, "o motor devolveu uma ferramenta inválida"};
  }
  const FalhaOperacional op = classificarFalhaDoProvedor(falha);
  return {doOperacional(op.tipo, falha.status()), op.recuperavel, op.rotulo};
}

bool permiteTrocaAutomaticaPorCredito(const LlmException& falha) {
  if (contem(falha.error(), "checkpoint_incompleto")) return false;
  // The person's own account is out of credit: another engine of it fails the same way.
  if (RecusaDaConta::de(falha)) return false;
  if (falha.status() == 402) return true;
  static constexpr std::array<std::string_view, 18> kFrases{"insufficient_quota",
                                                            "quota_exceeded",
                                                            "quota exhausted",
                                                            "usage limit reached",
                                                            "credit balance is too low",
                                                            "credits exhausted",
                                                            "out of credits",
                                                            "insufficient credits",
                                                            "billing hard limit",
                                                            "payment required",
                                                            "créditos esgotados",
                                                            "credito esgotado",
                                                            "crédito esgotado",
                                                            "sem créditos",
                                                            "sem creditos",
                                                            "saldo insuficiente",
                                                            "cota esgotada",
                                                            "limite de uso atingido"};
  const std::string baixo = base::minusculas(falha.error());
  return std::any_of(kFrases.begin(), kFrases.end(), [&](std::string_view f) { return contem(baixo, f); });
}

std::vector<std::string> _destinosDeclarados(const ProviderProfile& perfil, const std::string& modelo) {
  std::vector<std::string> destinos;
  const ojson* entrada = entradaDoModelo(perfil, modelo);
  if (!entrada) return destinos;
  const ojson* valor = nullptr;
  if (auto it = entrada->find("routes_to"); it != entrada->end() && !it->is_null()) {
    valor = &*it;
  } else if (auto f = entrada->find("fallback_models"); f != entrada->end()) {
    valor = &*f;
  }
  if (!valor || valor->is_null()) return destinos;
  auto juntar = [&](std::string_view peca) {
    std::string d = base::aparar(peca);
    if (!d.empty()) destinos.push_back(std::move(d));
  };
  if (valor->is_array()) {
    for (const auto& e : *valor) juntar(textoDoDestino(e));
    return destinos;
  }
  const std::string texto = textoDoDestino(*valor);
  std::size_t inicio = 0;
  for (;;) {
    const std::size_t fim = texto.find_first_of(",;|", inicio);
    juntar(std::string_view(texto).substr(inicio, fim == std::string::npos ? std::string::npos : fim - inicio));
    if (fim == std::string::npos) break;
    inicio = fim + 1;
  }
  return destinos;
}

bool modeloForcaZu(const ProviderProfile& perfil, const std::string& modelo) {
  const ojson* entrada = entradaDoModelo(perfil, modelo);
  if (!entrada) return false;
  return base::campo::booleano(*entrada, "forca_zu", false) || base::campo::formaDeTexto(*entrada, "modo") == "zu";
}

std::vector<RotaDeMotor> planejarFallbackDeMotor(const std::string& modelo, const ProviderProfile& atual,
                                                 const std::vector<ProviderProfile>& perfis,
                                                 const AceitaMotor& aceita) {
  constexpr std::size_t kMaximo = 4;
  std::vector<RotaDeMotor> rotas;
  std::set<std::string> vistas{chaveDoMotor(atual.id(), modelo)};

  auto incluir = [&](const ProviderProfile& perfil, const std::string& candidato) {
    const std::string id = base::aparar(candidato);
    if (id.empty() || rotas.size() >= kMaximo) return;
    if (!vistas.insert(chaveDoMotor(perfil.id(), id)).second) return;
    if (modeloForcaZu(perfil, id)) return;
    // A refused engine stays seen, so it is not asked again.
    if (!aceita || !aceita(perfil, id)) return;
    rotas.emplace_back(perfil, id);
  };

  for (const auto& d : _destinosDeclarados(atual, modelo)) incluir(atual, d);
  for (const auto& m : atual.modelosParaMostrar()) incluir(atual, m);
  incluir(atual, atual.model);
  for (const auto& p : perfis) {
    if (p.id() == atual.id() || !p.fallbackCoding) continue;
    incluir(p, p.model);
    for (const auto& m : p.modelosParaMostrar()) incluir(p, m);
  }
  return rotas;
}

std::string notaDeTransferenciaDoMotor(const std::vector<std::string>& criterios, const std::string& motivo,
                                       const std::string& objetivo, const std::vector<RespostaFerramenta>& resultados) {
  constexpr std::size_t kUltimos = 12;
  const std::size_t primeiro = resultados.size() > kUltimos ? resultados.size() - kUltimos : 0;
  std::vector<std::string> linhas{
      "[TRANSFERÊNCIA INTERNA DE MOTOR — não é uma nova solicitação]",
      "Motivo: " + motivo + ".",
      "Objetivo original: " + base::aparar(objetivo),
  };
  if (!criterios.empty()) {
    linhas.emplace_back("Critérios de conclusão:");
    for (const auto& c : criterios) linhas.push_back("- " + c);
  }
  linhas.emplace_back("Resultados de ferramentas já preservados:");
  if (primeiro == resultados.size()) linhas.emplace_back("- nenhuma ferramenta terminou antes da troca");
  for (std::size_t i = primeiro; i < resultados.size(); ++i) {
    const auto& r = resultados[i];
    linhas.push_back("- " + std::string(r.ok ? "SUCESSO" : "FALHA") + " " + r.nome + ": " +
                     resumirSaidaInterna(r.texto));
  }
  linhas.emplace_back("Continue do ponto em que parou. Não repita efeitos já executados. Revise falhas, conclua o que "
                      "falta, teste e entregue uma conclusão clara.");
  std::string nota;
  for (std::size_t i = 0; i < linhas.size(); ++i) {
    if (i) nota += '\n';
    nota += linhas[i];
  }
  return blocoDeContextoInterno(nota, "transferencia_de_motor");
}

} // namespace zerezi
