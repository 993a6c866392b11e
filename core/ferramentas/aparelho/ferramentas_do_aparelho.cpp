#include "core/ferramentas/aparelho/ferramentas_do_aparelho.hpp"

#include <glib.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "base/texto.hpp"
#include "core/controle_aparelho/controle_aparelho.hpp"
#include "core/documentos/guarda_de_abertura.hpp"
#include "core/ferramentas/executor/acao.hpp"
#include "core/ferramentas/executor/catalogo_de_ferramentas.hpp"
#include "core/ferramentas/executor/ferramentas.hpp"
#include "core/ferramentas/executor/rotulos_de_ferramenta.hpp"
#include "core/ferramentas/navegacao/pagina_cerca.hpp"
#include "core/permissoes/exigencia_de_permissao.hpp"
#include "core/permissoes/permissoes.hpp"
#include "core/previa/previa.hpp"
#include "core/projetos/projetos.hpp"

namespace zerezi {
namespace {

constexpr const char* kAcoesDoAparelho[] = {"clicar", "duplo_clique", "clicar_texto", "mover",  "arrastar",
                                            "rolar",  "digitar",      "tecla",        "atalho", "focar_janela",
                                            "voltar", "inicio",       "recentes"};
constexpr std::size_t kMaiorTexto = 8000;



bool aparelhoLinkDaWeb(const std::string& alvo) {
  GUri* u = g_uri_parse(alvo.c_str(), G_URI_FLAGS_NONE, nullptr);
  if (!u) return false;
  const std::string esquema = base::minusculasAscii(g_uri_get_scheme(u) ? g_uri_get_scheme(u) : "");
  const char* host = g_uri_get_host(u);
  const bool web = (esquema == "http" || esquema == "https") && host && *host;
  g_uri_unref(u);
  return web;
}

std::string aparelhoExtensao(const std::string& caminho) {
  const std::string base = ferramentas::_base(caminho);
  const auto ponto = base.find_last_of('.');
  return ponto == std::string::npos || ponto == 0 ? std::string() : base.substr(ponto + 1);
}

// Trimmed, each run of white space one blank.
std::string aparelhoColapsado(const std::string& texto) {
  std::string r;
  bool branco = false;
  for (char c : base::aparar(texto)) {
    const bool b = g_ascii_isspace(c);
    if (b && branco) continue;
    r += b ? ' ' : c;
    branco = b;
  }
  return r;
}

struct AlvoNoAparelho {
  bool existe = false;
  std::string real;
  bool previa = false;
  std::optional<std::string> recusa;
};

base::Tarefa<RespostaFerramenta> abrirNoAparelho(PedidoFerramenta pedido, ChamadaDeFerramenta chamada) {
  const std::string alvo = base::aparar(ferramentas::textoDoArgumento(pedido.argumentos.json(), "alvo"));
  if (alvo.empty()) throw std::invalid_argument("Informe o link ou arquivo a abrir.");
  std::string uri;
  std::string detalhe;
  if (aparelhoLinkDaWeb(alvo)) {
    if (auto recusa = CercaDePagina::recusa(alvo)) throw std::runtime_error(*recusa);
    auto permissao = ferramentas::autorizar(Capacidade::aplicativos, "abrir " + alvo);
    co_await std::move(permissao);
    uri = alvo;
    detalhe = alvo;
  } else {
    auto& projetos = Projetos::instance();
    const auto projeto = projetos.resolverProjeto(chamada.projeto);
    if (projeto && (projeto->remoto() || projeto->naRede()))
      throw std::runtime_error("Arquivo remoto não pode ser aberto por um aplicativo deste aparelho. Baixe-o primeiro.");
    const std::string caminho = projetos.resolver(alvo, chamada.projeto, true);
    if (!dentroDaCerca(caminho)) throw std::runtime_error("Fora das pastas permitidas: " + caminho);
    auto olhar = [caminho] {
      AlvoNoAparelho a;
      struct stat st{};
      a.existe = ::lstat(caminho.c_str(), &st) == 0;
      if (!a.existe) return a;
      // A link is judged by where it leads, by its name and by its target's.
      if (char* r = ::realpath(caminho.c_str(), nullptr)) {
        a.real = r;
        std::free(r);
      }
      a.previa = Previa::ehVisivel(aparelhoExtensao(caminho), {});
      if (!a.previa) a.recusa = ferramentas::_porQueNaoAbrirNoAparelho(caminho);
      if (!a.previa && !a.recusa && !a.real.empty() && a.real != caminho)
        a.recusa = ferramentas::_porQueNaoAbrirNoAparelho(a.real);
      return a;
    };
    AlvoNoAparelho visto = co_await base::emTrabalhador(std::move(olhar));
    if (chamada.conferir) chamada.conferir();
    if (!visto.existe) throw std::runtime_error("Arquivo não encontrado: " + caminho);
    if (!visto.real.empty() && !dentroDaCerca(visto.real))
      throw std::runtime_error("Fora das pastas permitidas: " + visto.real);
    if (visto.previa)
      co_return Acao::com(pedido.nome, true, "Prévia pronta: " + ferramentas::_base(caminho),
                                  "O arquivo foi preparado, mas não foi aberto automaticamente. A pessoa pode escolher "
                                  "Testar no Zerezi ou Testar no navegador.",
                                  caminho)
          .paraOModelo(pedido.id);
    // Refused before the person is asked: a program is never opened, approved or not.
    if (visto.recusa) throw std::runtime_error(*visto.recusa);
    auto permissao = ferramentas::autorizar(Capacidade::aplicativos, "abrir " + caminho);
    co_await std::move(permissao);
    gchar* u = g_filename_to_uri(caminho.c_str(), nullptr, nullptr);
    if (!u) throw std::runtime_error("Caminho inválido: " + caminho);
    uri = u;
    g_free(u);
    detalhe = caminho;
  }
  const std::string base = ferramentas::_base(detalhe);
  bool abriu = false;
  if (const auto abrir = aberturaNoAparelho()) {
    auto abertura = abrir(uri);
    abriu = co_await std::move(abertura);
  }
  if (chamada.conferir) chamada.conferir();
  co_return Acao::com(pedido.nome, abriu, (abriu ? "Abriu " : "Não abriu ") + base,
                              abriu ? "Aberto no aplicativo padrão deste aparelho: " + alvo
                                    : "O sistema não encontrou um aplicativo capaz de abrir: " + alvo,
                              detalhe)
      .paraOModelo(pedido.id);
}

base::Tarefa<RespostaFerramenta> verAparelho(PedidoFerramenta pedido, ChamadaDeFerramenta chamada) {
  auto permissao = ferramentas::autorizar(Capacidade::controleAparelho, "ler os controles visíveis da tela");
  co_await std::move(permissao);
  auto observar = ControleAparelho::instance().observar();
  nlohmann::json leitura = co_await std::move(observar);
  if (chamada.conferir) chamada.conferir();
  std::string detalhe;
  for (const char* chave : {"janela", "pacote"}) {
    auto it = leitura.find(chave);
    if (detalhe.empty() && it != leitura.end() && !it->is_null())
      detalhe = it->is_string() ? it->get<std::string>() : it->dump();
  }
  co_return Acao::com(pedido.nome, true, "Leu a tela do aparelho",
                              leitura.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace), detalhe)
      .paraOModelo(pedido.id);
}

base::Tarefa<RespostaFerramenta> controlarAparelho(PedidoFerramenta pedido, ChamadaDeFerramenta chamada) {
  const auto args = pedido.argumentos.json();
  const std::string acao = base::minusculas(base::aparar(ferramentas::textoDoArgumento(args, "acao")));
  if (std::find(std::begin(kAcoesDoAparelho), std::end(kAcoesDoAparelho), acao) == std::end(kAcoesDoAparelho))
    throw std::invalid_argument("Ação de aparelho desconhecida: " + acao);
  const std::string texto = ferramentas::textoDoArgumento(args, "texto");
  if (base::comprimentoUtf16(texto) > kMaiorTexto)
    throw std::invalid_argument("O texto passa do limite de 8 mil caracteres.");
  const bool precisaDeTexto = acao == "clicar_texto" || acao == "digitar" || acao == "focar_janela";
  if (precisaDeTexto && base::aparar(texto).empty()) throw std::invalid_argument(acao + " precisa do campo texto.");
  const std::string resumo = aparelhoColapsado(texto);
  const std::string pedidoLegivel = resumo.empty() ? acao : acao + ": " + resumo;
  auto permissao = ferramentas::autorizar(Capacidade::controleAparelho, pedidoLegivel);
  co_await std::move(permissao);
  nlohmann::json copia = nlohmann::json::parse(args.is_object() ? args.dump() : std::string("{}"));
  auto agir = ControleAparelho::instance().agir(acao, std::move(copia));
  nlohmann::json resposta = co_await std::move(agir);
  if (chamada.conferir) chamada.conferir();
  const auto ok = resposta.find("ok");
  const bool feito = ok != resposta.end() && ok->is_boolean() && ok->get<bool>();
  std::string mensagem;
  if (auto m = resposta.find("mensagem"); m != resposta.end() && m->is_string())
    mensagem = base::aparar(m->get<std::string>());
  if (mensagem.empty()) mensagem = feito ? "Ação executada no aparelho." : "O aparelho recusou a ação.";
  co_return Acao::com(pedido.nome, feito, (feito ? "Executou " : "Não executou ") + acao, std::move(mensagem),
                              pedidoLegivel)
      .paraOModelo(pedido.id);
}


} // namespace

AbrirNoAparelho& aberturaNoAparelho() {
  static AbrirNoAparelho a;
  return a;
}

namespace ferramentas {

std::optional<std::string> _porQueNaoAbrirNoAparelho(const std::string& caminho) {
  const std::string programa =
      "Por segurança, programas, scripts e atalhos de aplicativo não são abertos no aparelho: " + caminho;
  struct stat st{};
  if (::stat(caminho.c_str(), &st) != 0) return "Arquivo não encontrado: " + caminho;
  // A folder opens in the file manager; nothing in it runs by that.
  if (S_ISDIR(st.st_mode)) return std::nullopt;
  if (!S_ISREG(st.st_mode)) return "Só arquivos comuns e pastas são abertos no aparelho: " + caminho;
  if (st.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) return programa;
  if (abertura::extensaoExecutavel(caminho)) return programa;
  std::FILE* f = std::fopen(caminho.c_str(), "rb");
  if (!f) return "Não consegui ler o arquivo: " + caminho;
  std::string inicio(4096, '\0');
  inicio.resize(std::fread(inicio.data(), 1, inicio.size(), f));
  std::fclose(f);
  if (abertura::conteudoExecutavel(inicio)) return programa;
  return std::nullopt;
}

} // namespace ferramentas

void registrarFerramentasDoAparelho() {
  registrarCorpoDoCatalogo("abrir_no_aparelho", abrirNoAparelho);
  registrarCorpoDoCatalogo("ver_aparelho", verAparelho);
  registrarCorpoDoCatalogo("controlar_aparelho", controlarAparelho);
}

} // namespace zerezi
