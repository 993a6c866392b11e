#include "core/memoria_projeto/execucao_visual.hpp"

#include <nlohmann/json.hpp>

#include "base/json_campos.hpp"
#include "base/regex.hpp"
#include "base/texto.hpp"
#include "core/memoria_projeto/retomada_remota.hpp"
#include "data/registros/acao_da_ia.hpp"
#include "textos/idioma.hpp"

namespace zerezi::execucao_visual {
namespace {

using Json = nlohmann::ordered_json;

std::vector<std::string> lista(const Json& j, const char* chave) {
  return j.is_object() ? base::campo::textos(j, chave) : std::vector<std::string>{};
}

std::string contagem(std::size_t n, const char* um, const char* varios) {
  return std::to_string(n) + " " + t(n == 1 ? um : varios);
}

bool comeca(const std::string& texto, std::string_view prefixo) { return texto.rfind(prefixo, 0) == 0; }
bool contem(const std::string& texto, std::string_view parte) { return texto.find(parte) != std::string::npos; }

// An evidence line that names a test, build, analysis or check run.
bool evidenciaDeVerificacao(const std::string& linha) {
  const std::string s = base::minusculas(linha);
  for (std::string_view p : {"test", "build", "analy", "lint", "valid", "verific", "pytest", "tsc"})
    if (contem(s, p)) return true;
  return false;
}

} // namespace

bool comprovanteValido(const Json& c) {
  return c.is_object() && retomada_duravel::comprovanteValido(Json{{"comprovante", c}});
}

bool comprovanteVerificado(const Json& c) {
  return comprovanteValido(c) && (base::campo::texto(c, "tipo") != "alteracao_codigo" || !lista(c, "verificacoes").empty());
}

std::vector<LinhaDeTom> itensDoResumoVerificavel(const Json& c) {
  std::vector<LinhaDeTom> r;
  if (!c.is_object()) return r;
  const bool persistida = base::campo::booleano(c, "persistencia_confirmada", false);
  r.push_back({t(persistida ? "Persistência confirmada" : "Persistência não confirmada"),
               persistida ? TomDaLinha::sucesso : TomDaLinha::falha});
  const auto acoes = base::campo::inteiro(c, "acoes_confirmadas").value_or(0);
  if (acoes > 0)
    r.push_back({contagem(static_cast<std::size_t>(acoes), "ação confirmada", "ações confirmadas"), TomDaLinha::sucesso});
  const auto arquivos = lista(c, "arquivos_persistidos");
  if (!arquivos.empty()) {
    std::string nomes;
    for (const auto& a : arquivos) nomes += (nomes.empty() ? "" : ", ") + a;
    r.push_back({contagem(arquivos.size(), "arquivo persistido", "arquivos persistidos") + ": " + nomes,
                 TomDaLinha::sucesso});
  }
  const auto verificacoes = lista(c, "verificacoes");
  for (const auto& v : verificacoes) r.push_back({std::string(t("Verificado")) + " · " + v, TomDaLinha::sucesso});
  const std::string estado = base::campo::texto(c, "estado");
  if (base::campo::texto(c, "tipo") == "alteracao_codigo" && verificacoes.empty() && estado != "transferida")
    r.push_back({t("Nenhuma verificação aprovada depois da última alteração"), TomDaLinha::atencao});
  for (const auto& f : lista(c, "falhas")) r.push_back({f, TomDaLinha::falha});
  if (estado == "transferida") r.push_back({t("Handoff recuperável"), TomDaLinha::neutro});
  return r;
}

LinhaDeTom lerEvidencia(const std::string& bruta) {
  static const base::Regex kProcesso("^Tarefa (\\S+) terminou com código (-?\\d+|desconhecido)\\.?$");
  static const base::Regex kFinal("^(.*):\\s*(falhou|parada)$");
  const std::string linha = base::aparar(bruta);
  if (const auto m = kProcesso.buscar(linha)) {
    const std::string id = m->grupo(1)->texto;
    const std::string codigo = m->grupo(2)->texto;
    if (codigo == "0") return {std::string(t("Processo")) + " " + id + " " + t("terminou bem"), TomDaLinha::sucesso};
    return {std::string(t("Processo")) + " " + id + " " + t("terminou com erro") + " (" + t("saída") + " " + codigo + ")",
            TomDaLinha::falha};
  }
  for (const auto& [prefixo, tom] : {std::pair{"OK · ", TomDaLinha::sucesso}, std::pair{"FALHA · ", TomDaLinha::falha}}) {
    if (!comeca(linha, prefixo)) continue;
    const std::string resto = base::aparar(linha.substr(std::string_view(prefixo).size()));
    if (tom == TomDaLinha::sucesso) {
      if (const auto m = kFinal.buscar(resto)) {
        const std::string palavra = m->grupo(2)->texto;
        return {base::aparar(m->grupo(1)->texto) + " — " + t(palavra),
                palavra == "falhou" ? TomDaLinha::falha : TomDaLinha::neutro};
      }
    }
    return {resto, tom};
  }
  return {linha, TomDaLinha::neutro};
}

std::vector<CriterioComEstado> estadoDosCriterios(const Json& x, const std::string& etapa,
                                                  const std::vector<AcaoDaIa>& acoes) {
  std::vector<CriterioComEstado> r;
  if (!x.is_object()) return r;
  const Json semProva;
  const Json* prova = base::campo::membro(x, "comprovante");
  const Json& c = prova && prova->is_object() ? *prova : semProva;
  const bool provaValida = comprovanteValido(c);
  const bool terminouMal = etapa == "falhou" || etapa == "bloqueada" || etapa == "cancelada";

  std::int64_t confirmadas = c.is_object() ? base::campo::inteiro(c, "acoes_confirmadas").value_or(0) : 0;
  for (const auto& a : acoes) confirmadas += a.ok() ? 1 : 0;
  if (const Json* diario = base::campo::membro(x, "diario"); diario && diario->is_array())
    for (const auto& e : *diario)
      if (e.is_object() && base::campo::texto(e, "estado") == "concluida") ++confirmadas;

  const auto pendencias = lista(x, "pendencias");
  bool temFalhas = !lista(c, "falhas").empty();
  bool verificacaoPendente = false;
  for (const auto& p : pendencias) {
    if (contem(p, "não foi recuperada") || contem(p, "falhou")) temFalhas = true;
    if (contem(p, "ainda não foram verificadas")) verificacaoPendente = true;
  }
  bool verificacaoVista = !lista(c, "verificacoes").empty();
  if (!verificacaoVista)
    for (const auto& e : lista(x, "evidencias")) {
      // Any successful action is no verification: an edit alone is not a test.
      const LinhaDeTom lida = lerEvidencia(e);
      if (lida.tom == TomDaLinha::sucesso && evidenciaDeVerificacao(lida.texto)) verificacaoVista = true;
    }
  bool protegido = !lista(c, "arquivos_persistidos").empty();
  if (const Json* cp = base::campo::membro(x, "checkpoint"); cp && cp->is_object())
    if (const Json* arquivos = base::campo::membro(*cp, "arquivos"); arquivos && arquivos->is_array() && !arquivos->empty())
      protegido = true;

  for (const auto& criterio : lista(x, "criterios")) {
    const std::string s = base::minusculas(criterio);
    const bool verificar = comeca(s, "verificar");
    EstadoDoCriterio e;
    if (provaValida) {
      e = verificar && !comprovanteVerificado(c) && !verificacaoVista ? EstadoDoCriterio::naoVerificado
                                                                       : EstadoDoCriterio::cumprido;
    } else if (comeca(s, "atender ao pedido")) {
      e = terminouMal || temFalhas ? EstadoDoCriterio::naoCumprido : EstadoDoCriterio::naoVerificado;
    } else if (comeca(s, "executar")) {
      e = confirmadas >= 1 ? EstadoDoCriterio::cumprido
          : terminouMal    ? EstadoDoCriterio::naoCumprido
                           : EstadoDoCriterio::naoVerificado;
    } else if (comeca(s, "proteger")) {
      e = protegido ? EstadoDoCriterio::cumprido : EstadoDoCriterio::naoVerificado;
    } else if (!verificar) {
      e = terminouMal ? EstadoDoCriterio::naoCumprido : EstadoDoCriterio::naoVerificado;
    } else if (verificacaoPendente) {
      e = EstadoDoCriterio::naoCumprido;
    } else if (verificacaoVista && !temFalhas) {
      e = EstadoDoCriterio::cumprido;
    } else {
      e = temFalhas ? EstadoDoCriterio::naoCumprido : EstadoDoCriterio::naoVerificado;
    }
    r.push_back({e, criterio});
  }
  return r;
}

} // namespace zerezi::execucao_visual
