#include "app/chat/cartoes/cartoes_da_resposta.hpp"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <map>

#include <nlohmann/json.hpp>

#include "base/regex.hpp"
#include "base/texto.hpp"
#include "core/memoria_projeto/retomada_remota.hpp"
#include "core/previa/previa.hpp"
#include "data/preferencias/store.hpp"
#include "data/registros/tarefa/execucao_da_tarefa.hpp"
#include "textos/idioma.hpp"

namespace zerezi::cartoes {

std::string contagem(std::size_t n, const char* um, const char* varios) {
  return std::to_string(n) + " " + t(n == 1 ? um : varios);
}

std::vector<BlocoDeAcoesIntercaladas> blocosDeAcoesIntercaladas(const std::vector<AcaoDaIa>& acoes,
                                                                const std::vector<ChamadaEmCurso>& emCurso,
                                                                std::int64_t tamanho) {
  tamanho = std::max<std::int64_t>(tamanho, 0);
  std::map<std::int64_t, BlocoDeAcoesIntercaladas> porLugar;
  auto bloco = [&](std::int64_t lugar) -> BlocoDeAcoesIntercaladas& {
    lugar = std::clamp<std::int64_t>(lugar, 0, tamanho);
    auto& b = porLugar[lugar];
    b.aposTexto = lugar;
    return b;
  };
  for (const auto& a : acoes) bloco(a.aposTexto().value_or(tamanho)).acoes.push_back(a);
  for (const auto& [lugar, rotulo] : emCurso) {
    std::string r = base::aparar(rotulo);
    if (!r.empty()) bloco(lugar).emCurso.push_back(std::move(r));
  }
  std::vector<BlocoDeAcoesIntercaladas> r;
  r.reserve(porLugar.size());
  for (auto& [lugar, b] : porLugar) r.push_back(std::move(b));
  return r;
}

CabecalhoDoCartao cabecalhoDasFerramentas(const std::vector<AcaoDaIa>& acoes, const std::vector<std::string>& emCurso,
                                          bool aberto) {
  CabecalhoDoCartao c;
  const bool rodando = !emCurso.empty();
  const std::string quantas = contagem(acoes.size() + emCurso.size(), "ferramenta", "ferramentas");
  c.titulo = rodando ? std::string(t("Usando")) + " " + quantas : quantas;
  if (rodando) {
    if (!aberto) c.detalhe = emCurso.back() + "...";
  } else {
    std::size_t falhas = 0;
    for (const auto& a : acoes) falhas += a.ok() ? 0 : 1;
    if (falhas) {
      c.detalhe = contagem(falhas, "falha", "falhas");
      c.detalheDeErro = true;
    }
  }
  if (!rodando && acoes.size() == 1) c.ferramentaDoIcone = acoes.front().ferramenta();
  c.iconeEmCurso = rodando && !aberto;
  return c;
}

bool ferramentasAbertasPorPadrao(const Store& store) {
  try {
    return !store.recolherFerramentasConcluidas();
  } catch (...) {
    return false;
  }
}

std::int64_t alvoDaContagem(const std::optional<Escrevendo>& escrevendo) {
  return escrevendo ? limitarContagem(escrevendo->second) : 0;
}

std::int64_t limitarContagem(std::int64_t alvo) { return std::clamp<std::int64_t>(alvo, 0, 999999999); }

int duracaoDaContagemMs(std::int64_t de, std::int64_t para) {
  const std::int64_t distancia = de > para ? de - para : para - de;
  // Past the upper bound the product would only be clamped; keep it from overflowing.
  const std::int64_t ms = distancia > 1000000 ? 1450 : distancia * 9 + 320;
  return static_cast<int>(std::clamp<std::int64_t>(ms, 380, 1450));
}

std::pair<std::int64_t, std::int64_t> linhasDaDiferenca(std::string_view diferenca) {
  static const base::Regex kPar("\\+(\\d+)\\s+-([0-9]+)");
  const auto m = kPar.buscar(diferenca);
  if (!m) return {0, 0};
  auto numero = [&](std::size_t g) -> std::int64_t {
    const auto& trecho = m->grupo(g);
    if (!trecho) return 0;
    std::int64_t v = 0;
    const auto* fim = trecho->texto.data() + trecho->texto.size();
    const auto [p, erro] = std::from_chars(trecho->texto.data(), fim, v);
    return erro == std::errc() && p == fim ? v : 0;
  };
  return {numero(1), numero(2)};
}

std::pair<std::int64_t, std::int64_t> totaisDasEdicoes(const std::vector<AcaoDaIa>& edicoes) {
  std::pair<std::int64_t, std::int64_t> total{0, 0};
  for (const auto& a : edicoes) {
    const auto [mais, menos] = linhasDaDiferenca(a.diferenca());
    total.first += mais;
    total.second += menos;
  }
  return total;
}

std::string tituloDasEdicoes(std::size_t arquivos) {
  if (arquivos == 1) return t("Editou 1 arquivo");
  return std::string(t("Editou")) + " " + std::to_string(arquivos) + " " + t("arquivos");
}

bool ehArquivoVisivel(std::string_view nome) {
  const std::string n = base::minusculas(base::aparar(nome));
  const std::size_t barra = n.find_last_of("/\\");
  const std::string_view ultimo = barra == std::string::npos ? std::string_view(n) : std::string_view(n).substr(barra + 1);
  const std::size_t ponto = ultimo.rfind('.');
  if (ponto == std::string_view::npos) return false;
  // The previewable formats are the page and picture languages.
  return Previa::ehVisivel(ultimo.substr(ponto + 1), {});
}

bool podeTestar(const AcaoDaIa& acao, bool ehEdicaoDeArquivo) {
  return acao.ok() && ehEdicaoDeArquivo && ehArquivoVisivel(acao.detalhe());
}

std::string caminhoDeAreaParaExibicao(std::string_view texto) {
  // A path starts at a line start, after a blank or after an opening mark,
  // and a blank inside it never comes before the start of another path, so
  // the words and other paths before it on the line stay as they are.
  static const base::Regex kArea(
      "(?<![^\\s\"'`(\\[{<=,;])(?:[A-Za-z]:)?"
      "(?:[\\\\/](?:[^\\\\/\\s]|[^\\S\\r\\n](?![\\\\/]|[A-Za-z]:[\\\\/]))*?)*?"
      "[\\\\/]areas_de_tarefa[\\\\/][^\\\\/\\r\\n]+[\\\\/]",
      {.ignorarCaixa = true});
  std::string troca = std::string(t("Área temporária do Zerezi")) + " → " + t("Projeto") + "/";
  std::string escapada;
  for (char c : troca) {
    if (c == '$') escapada += '$';
    escapada += c;
  }
  return kArea.substituir(texto, escapada);
}

std::size_t EstadoDasEdicoes::visiveis(std::size_t total) const {
  return todos || revisao ? total : std::min(total, kVisiveis);
}

std::string EstadoDasEdicoes::rotuloDeMais(std::size_t total) const {
  if (todos || revisao) return t("Recolher arquivos");
  const std::size_t alem = total > kVisiveis ? total - kVisiveis : 0;
  return std::string(t("Mostrar mais")) + " " + std::to_string(alem) + " " + t("arquivos");
}

void EstadoDasEdicoes::alternarMais() {
  todos = !(todos || revisao);
  if (!todos) revisao = false;
}

std::string EstadoDasEdicoes::rotuloDeRevisar(bool revisaoProfissional) const {
  return !revisao || revisaoProfissional ? t("Revisar") : t("Recolher");
}

void EstadoDasEdicoes::alternarRevisao() {
  revisao = !revisao;
  if (revisao) aberto = todos = true;
}

std::string etapaEfetiva(const ExecucaoDaTarefa& execucao) {
  return retomada_duravel::comprovanteValido(execucao.toJson()) ? "concluida" : execucao.etapa;
}

bool etapaFinal(const ExecucaoDaTarefa& execucao) {
  const std::string e = etapaEfetiva(execucao);
  return e == "concluida" || e == "desfeita";
}

EtapaDoCartao EtapaDoCartao::de(const ExecucaoDaTarefa& execucao) {
  return {etapaEfetiva(execucao), etapaFinal(execucao)};
}

void EtapaDoCartao::receber(const ExecucaoDaTarefa& execucao) {
  if (etapaFinal(execucao)) {
    conclusaoVista = true;
    etapaVisual = etapaEfetiva(execucao);
  } else if (!conclusaoVista) {
    etapaVisual = etapaEfetiva(execucao);
  }
}

bool MensagemMemo::precisaConstruir(const std::string& assinatura, bool transmitindo) {
  if (transmitindo) return true;
  if (construida_ && assinatura == assinatura_) return false;
  assinatura_ = assinatura;
  construida_ = true;
  return true;
}

} // namespace zerezi::cartoes
