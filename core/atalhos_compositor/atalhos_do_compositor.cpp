#include "core/atalhos_compositor/atalhos_do_compositor.hpp"

#include <algorithm>
#include <set>
#include <string_view>

#include "base/regex.hpp"
#include "base/texto.hpp"
#include "core/mencoes/busca_de_mencoes.hpp"
#include "core/inteligencia/mapa_do_projeto.hpp"
#include "textos/idioma.hpp"

namespace zerezi {

namespace {

// A project's command is typed as "/project:name", the person's as "/name".
const base::Regex& padraoDoComandoDigitado() {
  static const base::Regex r("^/([a-z0-9_-]*(?::[a-z0-9_-]*)?)$");
  return r;
}

const base::Regex& padraoDaExpansao() {
  static const base::Regex r("^/([a-z0-9_-]+(?::[a-z0-9_-]+)?)(?:[ \\t]+([\\s\\S]*))?$");
  return r;
}

const base::Regex& padraoDaMencao() {
  static const base::Regex r("(^|\\s)@([^\\s@]*)$");
  return r;
}

std::string semEspacoInicial(const std::string& texto) {
  const std::string aparado = base::aparar(texto);
  if (aparado.empty()) return {};
  return texto.substr(texto.find(aparado));
}

// "funcao nome · linha 12" gives "nome".
std::string nomeDoSimbolo(const std::string& entrada) {
  const std::size_t linha = entrada.find(" · linha ");
  std::string antes = base::aparar(entrada.substr(0, linha));
  const std::size_t espaco = antes.find_last_of(' ');
  return espaco == std::string::npos ? antes : antes.substr(espaco + 1);
}

} // namespace

bool AtalhosDoCompositor::digitandoMencao(const std::string& prefixo) { return padraoDaMencao().testar(prefixo); }

MenuDoCompositor AtalhosDoCompositor::sugerir(const std::vector<ComandoSalvo>& comandos, long cursor,
                                              const std::vector<MencaoPrompt>& mencoesExtras, const MapaDoProjeto* mapa,
                                              const std::string& texto) {
  if (cursor < 0 || static_cast<std::size_t>(cursor) > texto.size()) return {};
  const std::string prefixo = texto.substr(0, static_cast<std::size_t>(cursor));
  if (auto m = padraoDoComandoDigitado().buscar(prefixo)) {
    const std::string digitado = m->grupo(1) ? m->grupo(1)->texto : std::string();
    MenuDoCompositor menu{.inicio = 0, .fim = static_cast<std::size_t>(cursor)};
    // The names typed first; then the project's commands whose own name
    // follows, so "/x" shows both "/x" and "/project:x".
    std::vector<const ComandoSalvo*> escolhidos;
    for (const auto& c : comandos)
      if (c.nome.starts_with(digitado)) escolhidos.push_back(&c);
    if (digitado.find(':') == std::string::npos)
      for (const auto& c : comandos) {
        const std::size_t doisPontos = c.nome.find(':');
        if (doisPontos != std::string::npos && !c.nome.starts_with(digitado) &&
            std::string_view(c.nome).substr(doisPontos + 1).starts_with(digitado))
          escolhidos.push_back(&c);
      }
    for (const ComandoSalvo* cp : escolhidos) {
      const ComandoSalvo& c = *cp;
      if (menu.sugestoes.size() >= kMaximoDeComandos) break;
      std::string subtitulo = c.descricao;
      if (subtitulo.empty() && c.doProjeto) subtitulo = t("do projeto");
      menu.sugestoes.push_back({.tipo = TipoSugestao::comando,
                                .titulo = "/" + c.nome,
                                .insercao = "/" + c.nome + " ",
                                .subtitulo = std::move(subtitulo),
                                .mencao = std::nullopt});
    }
    return menu;
  }
  if (digitandoMencao(prefixo)) return sugerirMencoes(mencoesExtras, mapa, prefixo);
  return {};
}

MenuDoCompositor AtalhosDoCompositor::sugerirMencoes(const std::vector<MencaoPrompt>& mencoesExtras,
                                                     const MapaDoProjeto* mapa, const std::string& prefixo) {
  const auto m = padraoDaMencao().buscar(prefixo);
  if (!m) return {};
  const std::string consulta = m->grupo(2) ? m->grupo(2)->texto : std::string();

  std::vector<MencaoPrompt> candidatos = mencoesExtras;
  if (mapa) {
    std::vector<std::string> pastas;
    std::set<std::string> vistas;
    for (const auto& arquivo : mapa->arquivos) {
      if (!BuscaDeMencoes::caminhoPublicavel(arquivo.caminho)) continue;
      candidatos.push_back({.tipo = TipoMencao::arquivo,
                            .valor = arquivo.caminho,
                            .rotulo = arquivo.caminho,
                            .caminho = arquivo.caminho,
                            .simbolo = "",
                            .raiz = mapa->raiz});
      std::string barras = arquivo.caminho;
      std::replace(barras.begin(), barras.end(), '\\', '/');
      for (std::size_t i = barras.find('/'); i != std::string::npos; i = barras.find('/', i + 1)) {
        std::string pasta = barras.substr(0, i);
        if (!pasta.empty() && vistas.insert(pasta).second) pastas.push_back(std::move(pasta));
      }
      for (const auto& s : arquivo.simbolos) {
        const std::string nome = nomeDoSimbolo(s);
        if (nome.empty()) continue;
        candidatos.push_back({.tipo = TipoMencao::simbolo,
                              .valor = arquivo.caminho + "#" + nome,
                              .rotulo = nome,
                              .caminho = arquivo.caminho,
                              .simbolo = nome,
                              .raiz = mapa->raiz});
      }
    }
    for (const auto& p : pastas)
      candidatos.push_back(
          {.tipo = TipoMencao::pasta, .valor = p, .rotulo = p + "/", .caminho = p, .simbolo = "", .raiz = mapa->raiz});
  }
  if (BuscaDeMencoes::urlPublicavel(consulta))
    candidatos.push_back({.tipo = TipoMencao::url, .valor = consulta, .rotulo = consulta});

  const std::size_t fim = prefixo.size();
  MenuDoCompositor menu{.inicio = fim >= consulta.size() + 1 ? fim - consulta.size() - 1 : 0, .fim = fim};
  for (auto& mencao : BuscaDeMencoes::buscar(consulta, candidatos)) {
    SugestaoDoCompositor s;
    s.tipo = mencao.tipo == TipoMencao::arquivo   ? TipoSugestao::arquivo
             : mencao.tipo == TipoMencao::simbolo ? TipoSugestao::simbolo
                                                  : TipoSugestao::mencao;
    s.titulo = mencao.rotulo;
    s.subtitulo = mencao.tipo == TipoMencao::simbolo ? mencao.caminho : std::string();
    s.mencao = std::move(mencao);
    menu.sugestoes.push_back(std::move(s));
  }
  return menu;
}

TextoComCursor AtalhosDoCompositor::aplicar(const std::string& texto, const MenuDoCompositor& menu,
                                            const SugestaoDoCompositor& sugestao) {
  const std::size_t fim = std::min(menu.fim, texto.size());
  const std::size_t inicio = std::min(menu.inicio, fim);
  return {texto.substr(0, inicio) + sugestao.insercao + texto.substr(fim), inicio + sugestao.insercao.size()};
}

TextoComCursor AtalhosDoCompositor::aplicarMencao(const std::string& texto, const MenuDoCompositor& menu) {
  const std::size_t fim = std::min(menu.fim, texto.size());
  const std::size_t inicio = std::min(menu.inicio, fim);
  return {texto.substr(0, inicio) + texto.substr(fim), inicio};
}

std::string AtalhosDoCompositor::expandir(const std::string& texto, const std::vector<ComandoSalvo>& comandos) {
  const auto m = padraoDaExpansao().buscar(semEspacoInicial(texto));
  if (!m) return texto;
  const std::string nome = m->grupo(1)->texto;
  const std::string argumento = m->grupo(2) ? m->grupo(2)->texto : std::string();
  for (const auto& c : comandos)
    if (c.nome == nome) return c.aplicar(argumento);
  return texto;
}

} // namespace zerezi
