// Previews of the project's web files, in the app or in a browser.
#include "ui/projeto_painel/projeto_painel_privado.hpp"

#include <gtk/gtk.h>

#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <utility>

#include "app/janela/abertura_de_urls.hpp"
#include "base/texto.hpp"
#include "core/ferramentas/navegacao/navegadores.hpp"
#include "core/previa/previa.hpp"
#include "core/previa/servidor_previa.hpp"
#include "textos/idioma.hpp"
#include "ui/avisos_na_tela/aviso_no_topo.hpp"
#include "ui/previa/barra_editor_previa.hpp"
#include "ui/previa/previa_page.hpp"
#include "ui/vista/widget_vivo.hpp"

namespace zerezi::projeto_painel {

// Served from the project's folder when the file is here; otherwise its
// text goes to a preview file. `destino` is "zerezi" (the app's own
// browser or preview window) or "navegador" (the desktop's browser).
base::Tarefa<void> PainelDoProjeto::abrirPreviaDoArquivo(ItemArquivo item, bool noNavegador) {
  if (!Previa::ehArquivoVisivel(item.nome)) co_return;
  auto p = projeto();
  if (!p) co_return;
  VivoDoPainel vivo{this};
  const std::string ext = base::minusculasAscii(std::filesystem::path(item.nome).extension().string());
  const bool php = ext == ".php" || ext == ".phtml";
  std::error_code erro;
  const bool aqui = p->onde == OndeMora::local && std::filesystem::is_regular_file(item.caminho, erro);
  const std::optional<std::string> conversa =
      campos.conversaId.empty() ? std::nullopt : std::optional<std::string>(campos.conversaId);
  try {
    std::string endereco, arquivoLocal;
    if (aqui && noNavegador) {
      // The person picks the browser; the row menu already has "Abrir no Zerezi".
      gchar* uri = g_filename_to_uri(item.caminho.c_str(), nullptr, nullptr);
      const std::string local = uri ? uri : "";
      g_free(uri);
      auto menu = previa_page::mostrarAbrirCom(arvore, local, item.caminho,
                                               {.permitirZerezi = false, .raizProjeto = p->caminho});
      co_await std::move(menu);
      co_return;
    }
    if (aqui) {
      auto servir = ServidorPrevia::abrir(item.caminho, p->caminho);
      endereco = (co_await std::move(servir)).url;
    } else {
      if (php) throw FalhaServidorPrevia("php_projeto_nao_local");
      auto l = ligacoes(*p);
      Ligacoes lig = co_await std::move(l);
      auto ler = Projetos::instance().ler(item.caminho, *p, {.ligacoes = lig});
      std::string texto = co_await std::move(ler);
      const auto ponto = item.nome.find_last_of('.');
      auto gravar = Previa::gravar(std::move(texto), base::minusculasAscii(ponto == std::string::npos ? item.nome
                                                                                            : item.nome.substr(ponto + 1)));
      arquivoLocal = co_await std::move(gravar);
    }
    if (!vivo.naTela()) co_return;
    if (noNavegador) {
      auto abrir = endereco.empty() ? AberturaDeUrls::instance().abrirArquivo(arquivoLocal)
                                    : AberturaDeUrls::instance().abrir(endereco);
      co_await std::move(abrir);
      co_return;
    }
    if (endereco.empty() && conversa) {
      // The conversation's browser opens no file address: the preview file
      // is served like a project page.
      auto servir = Previa::enderecoLocal(arquivoLocal);
      endereco = co_await std::move(servir);
      if (!vivo.naTela()) co_return;
    } else if (endereco.empty()) {
      gchar* uri = g_filename_to_uri(arquivoLocal.c_str(), nullptr, nullptr);
      endereco = uri ? uri : "";
      g_free(uri);
    }
    if (conversa) {
      Navegadores::instance().de(conversa).abrirUrl(endereco);
      mostrarPainelDepois(Painel::navegador);
    } else {
      auto testar = previa_page::testarUriNoZerezi(raiz, endereco, item.nome,
                                                    arquivoLocal.empty() ? std::nullopt
                                                                         : std::optional<std::string>(arquivoLocal));
      co_await std::move(testar);
    }
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (const FalhaServidorPrevia& f) {
    if (vivo.naTela()) avisarNoTopo(raiz, AvisoNoTopo{.texto = t(mensagemFalhaServidorPrevia(f).c_str())});
  } catch (const std::exception& e) {
    if (vivo.naTela())
      avisarNoTopo(raiz, AvisoNoTopo{.texto = std::string(t("Não consegui abrir a prévia")) + ": " + e.what()});
  }
}

// "Testar arquivo" of the editor. A file of this computer is served from
// the project's folder (the unsaved text in its place); a file of an SSH
// host or of another device goes, as the editor holds it, to a preview
// file here.
base::Tarefa<void> PainelDoProjeto::testarArquivo(GtkWidget* botao) {
  const auto p = projeto();
  if (!p || !arquivoAberto || !area.buffer || !Previa::ehArquivoVisivel(arquivoAberto->nome)) co_return;
  const ItemArquivo item = *arquivoAberto;
  std::error_code erro;
  if (p->onde == OndeMora::local && std::filesystem::is_regular_file(item.caminho, erro)) {
    std::optional<std::string> conteudo;
    if (alterado()) conteudo = textoAtual;
    auto testar = previa_page::testarArquivoDoEditor(botao, item.caminho, std::move(conteudo), p->caminho);
    co_await std::move(testar);
    co_return;
  }
  VivoDoPainel vivo{this};
  gtk::WidgetVivo ancora(botao);
  try {
    const auto ponto = item.nome.find_last_of('.');
    const std::string ext = base::minusculasAscii(ponto == std::string::npos ? item.nome : item.nome.substr(ponto + 1));
    if (ext == "php" || ext == "phtml") throw FalhaServidorPrevia("php_projeto_nao_local");
    auto gravar = Previa::gravar(textoAtual, ext);
    const std::string arquivo = co_await std::move(gravar);
    if (!vivo.naTela() || !ancora.naTela()) co_return;
    auto testar = previa_page::testarNoNavegador(botao, arquivo);
    co_await std::move(testar);
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (const FalhaServidorPrevia& f) {
    if (vivo.naTela() && ancora.naTela())
      avisarNoTopo(raiz, AvisoNoTopo{.texto = t(mensagemFalhaServidorPrevia(f).c_str())});
  } catch (const std::exception& e) {
    if (vivo.naTela() && ancora.naTela())
      avisarNoTopo(raiz, AvisoNoTopo{.texto = std::string(t("Não consegui abrir a prévia")) + ": " + e.what()});
  }
}

} // namespace zerezi::projeto_painel
