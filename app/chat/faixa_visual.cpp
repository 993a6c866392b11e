#include "app/chat/faixa_visual.hpp"

#include "base/texto.hpp"
#include "textos/idioma.hpp"

namespace zerezi {

namespace {

constexpr const char* kOndeAcontece = "Onde esta tarefa acontece";

const char* nomeDoAssistente(ContextoVisual c) {
  switch (c) {
  case ContextoVisual::vibeCoding: return "Zerezi Code";
  case ContextoVisual::zuSuporte: return "Zerezi ZU";
  case ContextoVisual::chatAgent: break;
  }
  return "Zerezi Chat";
}

} // namespace

std::uint32_t corDoContexto(ContextoVisual c) {
  switch (c) {
  case ContextoVisual::zuSuporte: return kCorZu;
  case ContextoVisual::chatAgent: return kCorChat;
  case ContextoVisual::vibeCoding: break;
  }
  return 0;
}

std::string textoDoLugar(const std::optional<std::string>& projeto, const std::optional<std::string>& lugar) {
  std::string r;
  for (const auto* parte : {&projeto, &lugar}) {
    const std::string s = *parte ? base::aparar(**parte) : std::string();
    if (s.empty()) continue;
    r += (r.empty() ? "" : " · ") + s;
  }
  return r;
}

FaixaVisual faixaVisual(const DadosDaFaixa& d, int largura) {
  FaixaVisual f;
  f.estreita = largura < kLarguraEstreitaDaFaixa;
  f.tamanhoDoRotulo = f.estreita ? 11 : (d.compacto ? 11.5 : 12.5);
  f.regiaoViva = d.emCurso;
  const std::uint32_t cor = corDoContexto(d.contexto);
  const std::string lugar = textoDoLugar(d.projeto, d.lugar);
  const std::string conector = d.mcp ? base::aparar(*d.mcp) : std::string();

  std::vector<std::string> partes{nomeDoAssistente(d.contexto)};
  if (!lugar.empty()) partes.push_back(lugar);
  if (!conector.empty()) partes.push_back(conector);
  partes.push_back(d.etapa);
  for (const auto& p : partes) f.rotuloAcessivel += (f.rotuloAcessivel.empty() ? "" : ". ") + p;

  // In the narrow row every pill is narrow; in the wide one only a compact strip's.
  const bool estreita = f.estreita || d.compacto;
  if (d.contexto == ContextoVisual::vibeCoding && !lugar.empty()) {
    PastilhaDaFaixa p;
    p.tipo = TipoDaPastilha::lugar;
    p.icone = IconeDaPastilha::pasta;
    p.rotulo = lugar;
    p.cor = cor;
    p.estreita = estreita;
    p.comToque = d.toqueDoLugar != ToqueDoLugar::nenhum;
    p.dica = t(kOndeAcontece);
    f.pastilhas.push_back(p);
  }
  if (!conector.empty()) {
    PastilhaDaFaixa p;
    p.tipo = TipoDaPastilha::conector;
    p.icone = IconeDaPastilha::hub;
    p.rotulo = conector;
    p.cor = kCorConector;
    p.estreita = estreita;
    p.cravada = d.mcpCravado;
    if (d.mcpCravado) p.dica = t("MCP fixo nesta conversa");
    f.pastilhas.push_back(p);
  }
  PastilhaDaFaixa etapa;
  etapa.tipo = TipoDaPastilha::etapa;
  etapa.icone = d.emCurso ? IconeDaPastilha::nenhum : IconeDaPastilha::circulo;
  etapa.rotulo = d.etapa;
  etapa.cor = cor;
  etapa.estreita = estreita;
  etapa.comToque = d.toqueEscolherProjeto;
  if (etapa.comToque) etapa.dica = t(kOndeAcontece);
  etapa.emCurso = d.emCurso;
  etapa.somenteIcone = etapaSomenteIcone({.estreita = estreita, .emCurso = d.emCurso});
  etapa.podeEncolher = !(f.estreita && d.emCurso);
  f.pastilhas.push_back(etapa);
  return f;
}

LeituraDaPastilha leituraDaPastilha(const PastilhaDaFaixa& p, bool apertada) {
  LeituraDaPastilha l;
  const bool somenteIcone = p.somenteIcone || apertada;
  if (p.comToque) {
    l.acessivel = p.dica.empty() ? p.rotulo : p.dica + ": " + p.rotulo;
    if (!p.dica.empty()) l.dica = p.dica;
    return l;
  }
  l.acessivel = p.rotulo;
  if (somenteIcone) {
    l.dica = p.rotulo;
  } else if (p.cravada && !p.dica.empty()) {
    l.dica = p.dica;
    l.acessivel = p.dica + ": " + p.rotulo;
  }
  return l;
}

EtiquetaDoAssistente etiquetaDoAssistente(ContextoVisual c) {
  switch (c) {
  case ContextoVisual::vibeCoding: return {"Code", 0xFFBFDBFE};
  case ContextoVisual::zuSuporte: return {"ZU", 0xFFDCFCE7};
  case ContextoVisual::chatAgent: break;
  }
  return {"Chat", 0xFFFDE68A};
}

VisualDoTom visualDoTom(TomDaSuperficie tom) {
  switch (tom) {
  case TomDaSuperficie::informativo: return {0, "dialog-information-symbolic"};
  case TomDaSuperficie::sucesso: return {0xFF15803D, "emblem-ok-symbolic"};
  case TomDaSuperficie::atencao: return {0xFFD97706, "dialog-warning-symbolic"};
  case TomDaSuperficie::erro: return {0, "dialog-error-symbolic"};
  case TomDaSuperficie::neutro: break;
  }
  return {0, "mail-inbox-symbolic"};
}

} // namespace zerezi
