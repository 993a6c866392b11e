// The bodies of buscar_arquivos and encontrar_arquivos; the name search
// itself is the project's, on every kind of folder.
#include <nlohmann/json.hpp>

#include "base/texto.hpp"
#include "core/ferramentas/busca/busca_de_arquivos.hpp"
#include "core/ferramentas/executor/acao.hpp"
#include "core/ferramentas/executor/acesso_remoto.hpp"
#include "core/ferramentas/executor/catalogo_de_ferramentas.hpp"
#include "core/ferramentas/executor/entradas_do_catalogo.hpp"
#include "core/ferramentas/executor/ferramentas.hpp"
#include "core/ferramentas/executor/rotulos_de_ferramenta.hpp"
#include "data/preferencias/store.hpp"

namespace zerezi {

namespace {

Acao buscaResultado(const std::string& nome, std::string rotulo, std::string texto, std::string detalhe) {
  Acao a;
  a.nome = nome;
  a.ok = true;
  a.rotulo = std::move(rotulo);
  a.texto = std::move(texto);
  a.detalhe = std::move(detalhe);
  return a;
}

void buscaConferir(const ChamadaDeFerramenta& chamada) {
  if (chamada.conferir) chamada.conferir();
}

base::Tarefa<RespostaFerramenta> encontrarArquivos(PedidoFerramenta pedido, ChamadaDeFerramenta chamada) {
  const auto args = pedido.argumentos.json();
  const std::string padrao = base::aparar(ferramentas::textoDoArgumento(args, "padrao"));
  const std::string caminho = ferramentas::textoDoArgumento(args, "caminho");
  auto& p = Projetos::instance();
  auto ligar = ferramentas::_ligacoesDoProjeto(chamada.conversaId, p.resolverProjeto(chamada.projeto));
  const Ligacoes ligacoes = co_await std::move(ligar);
  buscaConferir(chamada);
  auto procurar = p.encontrar(padrao, caminho, chamada.projeto, ligacoes);
  const ResultadoDaBuscaPorNome b = co_await std::move(procurar);
  buscaConferir(chamada);
  std::string texto;
  for (const auto& a : b.achados) texto += (texto.empty() ? "" : "\n") + ferramentas::_relativoNaBusca(a, b.raiz);
  if (b.achados.empty()) texto = "Nenhum arquivo casa com \"" + padrao + "\".";
  std::string rotulo = "Encontrou " + std::to_string(b.achados.size()) + " para " + padrao;
  if (b.aviso) {
    rotulo += " (busca cortada)";
    texto += "\n[BUSCA INCOMPLETA] " + *b.aviso;
  }
  co_return buscaResultado(pedido.nome, rotulo, texto, padrao).paraOModelo(pedido.id);
}

bool buscaBooleano(const nlohmann::ordered_json& args, const char* chave, bool valor) {
  return args.is_object() && args.contains(chave) && args[chave].is_boolean() && args[chave].get<bool>() == valor;
}

base::Tarefa<RespostaFerramenta> buscarArquivos(PedidoFerramenta pedido, ChamadaDeFerramenta chamada) {
  const auto args = pedido.argumentos.json();
  PedidoDeBusca b;
  b.caminho = ferramentas::textoDoArgumento(args, "caminho");
  b.texto = ferramentas::textoDoArgumento(args, "texto");
  b.regex = buscaBooleano(args, "regex", true);
  b.diferenciarMaiusculas = !buscaBooleano(args, "diferenciar_maiusculas", false);
  b.padraoArquivo = base::aparar(ferramentas::textoDoArgumento(args, "padrao_arquivo"));
  b.limite = Ferramentas::_fazer_limitado(
      args.is_object() && args.contains("limite") ? args["limite"] : nlohmann::ordered_json(), 1, 500, 100);
  b.projeto = chamada.projeto;
  b.conversaId = chamada.conversaId;
  b.conferir = chamada.conferir;
  const std::string texto = b.texto;
  auto& p = Projetos::instance();
  const auto projeto = p.resolverProjeto(chamada.projeto);
  std::string pasta = base::aparar(b.caminho);
  if (pasta.empty()) pasta = projeto ? projeto->caminho : p.pastaDeTrabalhoDe(projeto);
  const std::string detalhe = p.resolver(pasta, chamada.projeto, true);
  if (projeto && projeto->remoto()) {
    auto sftp = ferramentas::_sftpDaConversa(chamada.conversaId);
    b.ligacoes.sftp = co_await std::move(sftp);
  }
  auto procurar = ferramentas::_procurar(std::move(b));
  const auto linhas = co_await std::move(procurar);
  buscaConferir(chamada);
  std::string saida;
  for (const auto& l : linhas) saida += (saida.empty() ? "" : "\n") + l;
  if (linhas.empty()) saida = "Nada encontrado.";
  co_return buscaResultado(pedido.nome, "Buscou por " + texto, saida, detalhe)
      .paraOModelo(pedido.id);
}

} // namespace

void registrarFerramentasDeBusca() {
  registrarCorpoDoCatalogo("encontrar_arquivos", encontrarArquivos);
  registrarCorpoDoCatalogo("buscar_arquivos", buscarArquivos);
}

} // namespace zerezi
