#include "core/ferramentas/navegacao/pagina_abertura.hpp"

#include <filesystem>

#include "base/texto.hpp"
#include "core/abrir_pagina/abertura_de_pagina.hpp"
#include "core/ferramentas/executor/catalogo_de_ferramentas.hpp"
#include "core/ferramentas/executor/ferramentas.hpp"
#include "core/ferramentas/executor/rotulos_de_ferramenta.hpp"
#include "core/permissoes/exigencia_de_permissao.hpp"
#include "core/previa/servidor_previa.hpp"
#include "core/projetos/arquivos_do_projeto.hpp"

namespace zerezi {
namespace {

namespace fs = std::filesystem;

AberturaPreparada falha(const Ferramenta& f, std::string rotulo, std::string texto, std::string detalhe) {
  AberturaPreparada r;
  r.falha = Acao::falha(f.nome, std::move(rotulo), std::move(texto), detalhe.empty() ? "open_url" : detalhe);
  return r;
}

} // namespace

base::Tarefa<AberturaPreparada> _prepararAberturaNoNavegador(const Ferramenta& ferramenta, std::string alvo,
                                                             std::optional<Projeto> projeto) {
  const PedidoDeAbertura pedido = AberturaDePagina::classificar(alvo);
  switch (pedido.tipo) {
  case TipoDeAbertura::vazio:
    co_return falha(ferramenta, "Endereço vazio",
                    "Não abri o navegador: o endereço veio vazio. Informe a URL (http/https) ou o caminho do arquivo "
                    "do projeto.",
                    "open_url");
  case TipoDeAbertura::invalido:
    co_return falha(ferramenta, "Endereço recusado", AberturaDePagina::enderecoInvalido(base::aparar(alvo)),
                    "open_url");
  case TipoDeAbertura::web: {
    const EnderecoDeAbertura& e = *pedido.uri;
    if (pedido.loopback()) {
      auto resposta = AberturaDePagina::servidorLocalResponde(e);
      const bool responde = co_await std::move(resposta);
      if (!responde) {
        const int porta = e.porta > 0 ? e.porta : (e.esquema == "https" ? 443 : 80);
        co_return falha(ferramenta, "Servidor local parado", AberturaDePagina::servidorParado(e),
                        e.host + ":" + std::to_string(porta));
      }
    }
    co_return AberturaPreparada{.caminhoLocal = "", .falha = std::nullopt, .url = e.texto};
  }
  case TipoDeAbertura::local:
    break;
  }

  const std::string caminho = pedido.caminho;
  const auto& v = Ferramentas::instance().vizinhos;
  if (!projeto && !(v.naCerca && v.naCerca())) projeto = Projetos::instance().atual;
  if (projeto && (projeto->onde == OndeMora::ssh || projeto->onde == OndeMora::rede))
    co_return falha(ferramenta, "Arquivo remoto",
                    "Arquivo de projeto remoto não pode ser aberto no navegador deste aparelho. Baixe-o primeiro.",
                    caminho);
  std::string resolvido;
  std::optional<std::string> recusa;
  try {
    resolvido = Projetos::instance().resolver(caminho, projeto, true);
  } catch (const ErroDeEstadoDoArquivo& e) {
    recusa = e.what();
  }
  if (recusa) co_return falha(ferramenta, "Endereço recusado", *recusa, caminho);
  if (!dentroDaCerca(resolvido))
    co_return falha(ferramenta, "Fora das pastas permitidas", "Fora das pastas permitidas: " + resolvido, resolvido);
  std::error_code erro;
  fs::path arquivo(resolvido);
  if (fs::is_directory(arquivo, erro)) arquivo /= "index.html";
  if (!fs::exists(arquivo, erro))
    co_return falha(ferramenta, "Arquivo não existe", AberturaDePagina::arquivoInexistente(arquivo.string()),
                    resolvido);

  fs::path raiz = arquivo.parent_path();
  if (projeto && !projeto->caminho.empty()) {
    const fs::path pasta = fs::absolute(projeto->caminho, erro).lexically_normal();
    const fs::path absoluto = fs::absolute(arquivo, erro).lexically_normal();
    const auto rel = absoluto.lexically_relative(pasta);
    if (!rel.empty() && *rel.begin() != "..") raiz = pasta;
  }
  std::optional<std::string> falhaDaPrevia;
  ResultadoServidorPrevia previa;
  try {
    auto abertura = ServidorPrevia::abrir(arquivo.string(), raiz.string());
    previa = co_await std::move(abertura);
  } catch (const FalhaServidorPrevia& f) {
    falhaDaPrevia = mensagemFalhaServidorPrevia(f);
  }
  if (falhaDaPrevia)
    co_return falha(ferramenta, "Não abriu " + ferramentas::_base(arquivo.string()), *falhaDaPrevia, resolvido);
  co_return AberturaPreparada{.caminhoLocal = arquivo.string(), .falha = std::nullopt, .url = previa.url};
}

} // namespace zerezi
