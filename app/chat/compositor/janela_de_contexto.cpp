#include "app/chat/compositor/janela_de_contexto.hpp"

#include <algorithm>
#include <cmath>

#include "app/chat/compositor/uso_do_chat.hpp"
#include "app/estado/familias/provedores.hpp"
#include "app/estado/familias/uso_do_contexto.hpp"
#include "textos/idioma.hpp"
#include "textos/numero_curto.hpp"

namespace zerezi {

namespace {

constexpr double kMega = 1048576.0;
constexpr double kQuilo = 1024.0;

// Whole when it is whole, else one decimal.
std::string naUnidade(double v) {
  if (v == std::round(v)) return formatos::numeroCurto(v, 0);
  return formatos::numeroCurto(v, 1);
}

std::string comPonto(const char* rotulo, const std::string& valor) { return std::string(t(rotulo)) + " · " + valor; }

} // namespace

std::string tokensCompactos(std::int64_t n) {
  if (n < 1024) return std::to_string(n);
  const double k = static_cast<double>(n) / kQuilo;
  // 1,048,575 is 1023.999k: at one decimal it reads as the next unit.
  if (n >= 1048576 || std::round(k * 10.0) >= 10240.0) return naUnidade(static_cast<double>(n) / kMega) + "M";
  return naUnidade(k) + "k";
}

std::string percentualDoUso(std::int64_t n, std::int64_t usado) {
  if (usado <= 0) return formatos::numeroCurto(0, 1) + "%";
  return formatos::numeroCurto(static_cast<double>(n) / static_cast<double>(usado) * 100.0, 1) + "%";
}

EntradasDaJanela entradasDaJanela(AppState& estado, UsoContextoDetalhado uso, const std::string& modelo) {
  EntradasDaJanela e;
  e.uso = std::move(uso);
  e.viaApi = !provedoresEMotores(estado).usoGerenciadoPeloZerezi();
  e.autoGerenciado = !e.viaApi && usoDoContexto(estado).modeloGerenciaOProprioContexto(modelo);
  e.resumindoAgora = usoDoContexto(estado).compactando;
  const auto compactacao = compactacaoDaFolha(estado);
  e.resumoAutomatico = compactacao.automatica;
  e.limiteAutomatico = compactacao.limite;
  return e;
}

PainelDaJanela painelDaJanela(const EntradasDaJanela& e) {
  const UsoContextoDetalhado& u = e.uso;
  PainelDaJanela p;
  p.janelaConhecida = !e.viaApi && u.janela > 0;
  if (e.viaApi) {
    p.cabecalho = t("Via API");
  } else if (e.autoGerenciado) {
    p.cabecalho = t("automático");
  } else if (p.janelaConhecida) {
    p.cabecalho = tokensCompactos(u.total) + " / " + tokensCompactos(u.janela) + " (" +
                  std::to_string(std::lround(u.fracao * 100.0)) + "%)";
  } else {
    p.cabecalho = t("Não informado");
  }
  p.totalDaBarra = p.janelaConhecida ? u.janela : 0;

  p.linhas.push_back({CorDoComponente::mensagens, t("Mensagens"), tokensCompactos(u.mensagens),
                      percentualDoUso(u.mensagens, u.total), u.mensagens});
  if (u.sistema >= 1)
    p.linhas.push_back({CorDoComponente::sistema, t("Sistema e ferramentas"), tokensCompactos(u.sistema),
                        percentualDoUso(u.sistema, u.total), u.sistema});
  if (u.resumo > 0)
    p.linhas.push_back({CorDoComponente::resumo, t("Resumo automático"), tokensCompactos(u.resumo),
                        percentualDoUso(u.resumo, u.total), u.resumo});
  if (p.janelaConhecida)
    p.linhas.push_back({CorDoComponente::livre, t("Espaço livre"), tokensCompactos(u.livres),
                        percentualDoUso(u.livres, u.janela), u.livres});

  if (e.viaApi) {
    p.nota = t("O contexto, o consumo e a cobrança pertencem ao provedor desta chave. Nem toda API fornece esses dados.");
  } else if (e.resumindoAgora) {
    p.nota = t("Resumindo agora...");
  } else if (e.autoGerenciado) {
    p.nota = t("A Brenlo administra o contexto automaticamente entre as etapas.");
  } else if (p.janelaConhecida && u.medido) {
    p.nota = t("Total real do provedor; divisão estimada pelo Zerezi.");
  } else if (p.janelaConhecida) {
    p.nota = t("Estimativa local atualizada durante a conversa.");
  } else {
    p.nota = t("Este modelo/API não informou uma janela de contexto.");
  }

  p.ferramentas.titulo = t("Ferramentas da conversa");
  p.ferramentas.contagem = static_cast<std::int64_t>(u.ferramentas.size()) + u.nMcps;
  p.ferramentas.itens = u.ferramentas;
  if (u.nMcps > 0) p.ferramentas.itens.push_back(comPonto("MCPs ativos", std::to_string(u.nMcps)));
  p.ferramentas.vazio = t("Nenhuma ferramenta registrada neste chat.");

  p.arquivos.titulo = t("Arquivos anexados");
  p.arquivos.contagem = static_cast<std::int64_t>(u.arquivos.size());
  p.arquivos.itens = u.arquivos;
  p.arquivos.vazio = t("Nenhum arquivo anexado neste chat.");

  p.compactacao.titulo = t("Resumo e compactação");
  p.compactacao.contagem = u.nResumidas;
  p.compactacao.itens = {comPonto("Mensagens no contexto", std::to_string(u.nMensagens)),
                         comPonto("Mensagens já resumidas", std::to_string(u.nResumidas))};
  if (e.resumoAutomatico)
    p.compactacao.itens.push_back(comPonto("Limite automático", std::to_string(e.limiteAutomatico)) + " " + t("tokens"));
  return p;
}

SegmentosDaBarra segmentosDaBarra(std::int64_t total, std::int64_t mensagens, std::int64_t sistema,
                                  std::int64_t resumo, double largura) {
  SegmentosDaBarra s;
  if (total <= 0 || largura <= 0) return s;
  auto largo = [&](std::int64_t n) {
    return std::clamp(static_cast<double>(n) / static_cast<double>(total) * largura, 0.0, largura);
  };
  s.mensagens = largo(mensagens);
  s.sistema = largo(sistema);
  s.resumo = largo(resumo);
  return s;
}

} // namespace zerezi
