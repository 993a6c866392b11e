// The project panel's toolbar and what it opens (run configurations, quick
// open, other editors), and the ways to open a project when there is none.
#include "ui/projeto_painel/projeto_painel_privado.hpp"

#include <gtk/gtk.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "base/texto.hpp"
#include "core/ide_externa/ide_externa.hpp"
#include "core/inteligencia/inteligencia_projeto.hpp"
#include "core/inteligencia/mapa_do_projeto.hpp"
#include "core/tarefas/tarefas.hpp"
#include "data/preferencias/store.hpp"
#include "textos/idioma.hpp"
#include "ui/avisos_na_tela/aviso_no_topo.hpp"
#include "ui/escolher_projeto/escolher_projeto.hpp"
#include "ui/projeto_painel/acoes_do_projeto.hpp"
#include "ui/vista/ajudas_gtk.hpp"
#include "ui/vista/widget_vivo.hpp"

namespace zerezi::projeto_painel {

GtkWidget* botaoDaBarra(const char* icone, const char* nome, const char* dica) {
  GtkWidget* b = gtk::botaoDeIcone(icone, nome, dica);
  gtk_button_set_relief(GTK_BUTTON(b), GTK_RELIEF_NONE);
  return b;
}

base::Tarefa<void> PainelDoProjeto::abrirExecucoesProjeto() {
  auto p = projeto();
  if (!p || p->onde != OndeMora::local) co_return;
  const auto configuracoes = ConfiguracoesExecucaoProjeto::descobrir(p->caminho);
  if (!naTela()) co_return;
  const Projeto proj = *p;
  largura::Construtor construtor = [this, configuracoes, proj](std::function<void()> fechar) {
    return listaDeExecucoes(configuracoes, [this, proj, fechar](const ConfiguracaoExecucaoProjeto& c, bool depurar) {
      fechar();
      escopo.disparar(rodarConfiguracaoProjeto(proj, c, depurar), "rodar uma configuração do projeto");
    });
  };
  int altura = 560;
  if (GtkWidget* topo = gtk_widget_get_toplevel(raiz); GTK_IS_WINDOW(topo))
    altura = std::min(560, int(gtk_widget_get_allocated_height(topo) * 0.72));
  largura::abrirPainel(construtor, {.largura = 600, .altura = std::max(altura, 200), .nome = "painel-execucoes"});
}

// The person sees the exact command before it runs.
base::Tarefa<void> PainelDoProjeto::rodarConfiguracaoProjeto(Projeto p, ConfiguracaoExecucaoProjeto c, bool depurar) {
  VivoDoPainel vivo{this};
  const std::string comando = depurar ? base::aparar(c.comandoDebug) : c.comando;
  auto pergunta = confirmarComando(raiz, depurar ? t("Iniciar depuração?") : t("Executar configuração?"), comando,
                                   depurar ? t("Depurar") : t("Executar"));
  const bool confirmado = co_await std::move(pergunta);
  if (!confirmado || !vivo.naTela()) co_return;
  try {
    auto iniciar = Tarefas::instance().iniciar(
        comando, campos.conversaId, std::string(depurar ? t("Depuração") : t("Execução")) + " · " + c.nome,
        {.pasta = p.caminho, .escopo = p.caminho, .porIA = false});
    const zerezi::Tarefa tarefa = co_await std::move(iniciar);
    if (vivo.naTela()) avisarNoTopo(raiz, AvisoNoTopo{.texto = std::string(t("Tarefa iniciada")) + ": " + tarefa.id});
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (const std::exception& e) {
    std::string texto = e.what();
    for (std::size_t i; (i = texto.find("Bad state: ")) != std::string::npos;) texto.erase(i, 11);
    if (vivo.naTela()) avisarNoTopo(raiz, AvisoNoTopo{.texto = texto});
  }
}

base::Tarefa<void> PainelDoProjeto::abrirBuscaRapida() {
  auto p = projeto();
  if (!p || p->onde != OndeMora::local) co_return;
  VivoDoPainel vivo{this};
  std::shared_ptr<const MapaDoProjeto> mapa;
  try {
    auto mapear = InteligenciaProjeto::instance().mapear(*p);
    mapa = co_await std::move(mapear);
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (const std::exception&) {
    mapa.reset();
  }
  if (!vivo.naTela()) co_return;
  if (!mapa) {
    avisarNoTopo(raiz, AvisoNoTopo{.texto = t("O índice deste projeto não está disponível.")});
    co_return;
  }
  auto escolha = escolherNaBuscaRapida(raiz, mapa);
  const auto arquivo = co_await std::move(escolha);
  if (!arquivo || !vivo.naTela()) co_return;
  abrirItem(ItemArquivo{.nome = std::filesystem::path(arquivo->caminho).filename().string(),
                        .caminho = (std::filesystem::path(p->caminho) / arquivo->caminho).string(),
                        .pasta = false,
                        .tamanho = arquivo->tamanho});
}

bool PainelDoProjeto::podeAbrirEmIde(const std::optional<Projeto>& p) const {
  std::error_code erro;
  return p && p->onde == OndeMora::local && Projetos::instance().daquiMesmo(*p) &&
         std::filesystem::is_directory(p->caminho, erro);
}

void PainelDoProjeto::abrirPastaNoSistema(const Projeto& p) {
  GError* erro = nullptr;
  const gchar* argv[] = {"xdg-open", p.caminho.c_str(), nullptr};
  if (!g_spawn_async(nullptr, const_cast<gchar**>(argv), nullptr,
                     GSpawnFlags(G_SPAWN_SEARCH_PATH | G_SPAWN_STDOUT_TO_DEV_NULL | G_SPAWN_STDERR_TO_DEV_NULL), nullptr,
                     nullptr, nullptr, &erro)) {
    const std::string texto = erro ? erro->message : "";
    g_clear_error(&erro);
    if (naTela()) avisarNoTopo(raiz, AvisoNoTopo{.texto = std::string(t("Não consegui abrir a pasta")) + ": " + texto});
  }
}

// `arquivo` none: the file open in the editor, if any.
base::Tarefa<void> PainelDoProjeto::abrirEmIde(Projeto p, GtkWidget* ancora, std::optional<ItemArquivo> arquivo) {
  if (!podeAbrirEmIde(p) || !naTela()) co_return;
  VivoDoPainel vivo{this};
  gtk::WidgetVivo ancoraViva(ancora);
  const std::int64_t conta = nucleo(estado).store.geracaoDaConta();
  const std::string contaLocal = nucleo(estado).store.contaLocal();
  const std::string identidade = identidadeDoPainel(p);
  auto ainda = [&] {
    return vivo.naTela() && ancoraViva.naTela() && nucleo(estado).store.geracaoDaConta() == conta &&
           nucleo(estado).store.contaLocal() == contaLocal && identidadeDoPainel(projeto()) == identidade;
  };
  auto detectar = IdeExternas::detectar();
  const auto editores = co_await std::move(detectar);
  if (!ainda()) co_return;
  auto menu = escolherIdeDoProjeto(ancora, editores);
  const auto escolha = co_await std::move(menu);
  if (!escolha || !ainda()) co_return;
  if (*escolha == "pasta-sistema") {
    abrirPastaNoSistema(p);
    co_return;
  }
  const auto e = std::find_if(editores.begin(), editores.end(), [&](const IdeExterna& i) { return i.id == *escolha; });
  if (e == editores.end()) co_return;
  const std::string caminho = arquivo ? arquivo->caminho : arquivoAberto ? arquivoAberto->caminho : std::string();
  try {
    e->abrir(caminho, p.caminho);
    if (naTela()) avisarNoTopo(raiz, AvisoNoTopo{.texto = std::string(t("Projeto aberto no")) + " " + e->nome});
  } catch (const std::exception& erro) {
    if (naTela())
      avisarNoTopo(raiz, AvisoNoTopo{.texto = std::string(t("Não consegui abrir o editor")) + ": " + erro.what()});
  }
}

GtkWidget* montarSemProjeto(PainelDoProjeto* p) {
  GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 12);
  gtk_widget_set_name(caixa, "projeto-sem-projeto");
  gtk_widget_set_valign(caixa, GTK_ALIGN_CENTER);
  gtk_widget_set_halign(caixa, GTK_ALIGN_CENTER);
  gtk_widget_set_margin_start(caixa, 24);
  gtk_widget_set_margin_end(caixa, 24);
  GtkWidget* icone = gtk_image_new_from_icon_name("folder-saved-search-symbolic", GTK_ICON_SIZE_DIALOG);
  gtk_image_set_pixel_size(GTK_IMAGE(icone), 48);
  GtkWidget* texto = gtk_label_new(
      t("Abra um projeto para trabalhar nele: os arquivos aparecem aqui e o terminal já começa dentro da pasta."));
  gtk_label_set_line_wrap(GTK_LABEL(texto), TRUE);
  gtk_label_set_justify(GTK_LABEL(texto), GTK_JUSTIFY_CENTER);
  gtk_label_set_max_width_chars(GTK_LABEL(texto), 40);
  GtkWidget* local = gtk::botaoDeLinha("projeto-pasta-local", "folder-symbolic", t("Pasta deste computador"));
  gtk_style_context_add_class(gtk_widget_get_style_context(local), "suggested-action");
  GtkWidget* remota = gtk::botaoDeLinha("projeto-pasta-remota", "network-server-symbolic", t("Pasta num servidor"));
  gtk::aoClicar(local, [p] {
    p->escopo.disparar(
        [](PainelDoProjeto* p) -> base::Tarefa<void> {
          VivoDoPainel vivo{p};
          auto abrir = abrirNovoProjetoLocal(p->raiz);
          if (!co_await std::move(abrir) || !vivo.naTela()) co_return;
          auto guardar = p->guardarProjetoNaConversa();
          co_await std::move(guardar);
          if (vivo.naTela()) p->mudou();
        }(p),
        "abrir uma pasta deste computador");
  });
  gtk::aoClicar(remota, [p] {
    p->escopo.disparar(
        [](PainelDoProjeto* p) -> base::Tarefa<void> {
          VivoDoPainel vivo{p};
          auto abrir = abrirNovaConexaoSsh(p->raiz, true);
          if (!co_await std::move(abrir) || !vivo.naTela()) co_return;
          auto guardar = p->guardarProjetoNaConversa();
          co_await std::move(guardar);
          if (!vivo.naTela()) co_return;
          p->soltarLigacoes();
          p->identidadeAtual.clear();
          p->mudou();
        }(p),
        "abrir uma pasta num servidor");
  });
  for (GtkWidget* w : {icone, texto, local, remota}) gtk_box_pack_start(GTK_BOX(caixa), w, FALSE, FALSE, 0);
  return caixa;
}

GtkWidget* montarBarra(PainelDoProjeto* p) {
  GtkWidget* barra = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  gtk_widget_set_name(barra, "projeto-barra");
  gtk_style_context_add_class(gtk_widget_get_style_context(barra), "projeto-barra");
  p->iconeDoProjeto = gtk_image_new();
  p->rotulo = gtk_label_new("");
  gtk_widget_set_name(p->rotulo, "projeto-rotulo");
  gtk_label_set_ellipsize(GTK_LABEL(p->rotulo), PANGO_ELLIPSIZE_END);
  gtk_label_set_xalign(GTK_LABEL(p->rotulo), 0);
  p->giro = gtk_spinner_new();
  gtk_spinner_start(GTK_SPINNER(p->giro));
  gtk_widget_set_no_show_all(p->giro, TRUE);
  p->criar = botaoDaBarra("list-add-symbolic", "projeto-criar", t("Criar na raiz do projeto"));
  gtk::aoClicar(p->criar, [p] {
    p->escopo.disparar(
        [](PainelDoProjeto* p) -> base::Tarefa<void> {
          VivoDoPainel vivo{p};
          std::vector<largura::ItemNoPonteiro<bool>> itens{{"document-new-symbolic", false, t("Novo arquivo"), false},
                                                            {"folder-new-symbolic", false, t("Nova pasta"), true}};
          GtkAllocation a;
          gtk_widget_get_allocation(p->criar, &a);
          int x = a.width / 2, y = a.height;
          gtk_widget_translate_coordinates(p->criar, gtk_widget_get_toplevel(p->criar), a.width / 2, a.height, &x, &y);
          const largura::Ponto ponto{double(x), double(y)};
          auto menu = largura::menuNoPonteiro<bool>(p->criar, ponto, std::move(itens));
          auto escolha = co_await std::move(menu);
          if (!escolha || !vivo.naTela()) co_return;
          auto proj = p->projeto();
          if (!proj) co_return;
          auto c = p->criarItem(proj->caminho, *escolha);
          co_await std::move(c);
        }(p),
        "criar na raiz do projeto");
  });
  p->testes = botaoDaBarra("applications-science-symbolic", "projeto-testes", t("Testes do projeto"));
  gtk_widget_set_no_show_all(p->testes, TRUE);
  gtk::aoClicar(p->testes, [p] { p->escopo.disparar(p->abrirTestesProjeto(), "abrir os testes do projeto"); });
  p->buscaRapida = botaoDaBarra("edit-find-symbolic", "projeto-busca-rapida", t("Abrir rapidamente"));
  gtk_widget_set_no_show_all(p->buscaRapida, TRUE);
  gtk::aoClicar(p->buscaRapida, [p] { p->escopo.disparar(p->abrirBuscaRapida(), "abrir rapidamente"); });
  p->execucoes = botaoDaBarra("media-playback-start-symbolic", "projeto-execucoes", t("Executar e depurar"));
  gtk_widget_set_no_show_all(p->execucoes, TRUE);
  gtk::aoClicar(p->execucoes, [p] { p->escopo.disparar(p->abrirExecucoesProjeto(), "abrir as execuções do projeto"); });
  GtkWidget* recarregar = botaoDaBarra("view-refresh-symbolic", "projeto-recarregar", t("Recarregar"));
  gtk::aoClicar(recarregar, [p] { p->escopo.disparar(p->recarregarRaiz(), "recarregar o projeto"); });
  GtkWidget* fechar = botaoDaBarra("window-close-symbolic", "projeto-fechar", t("Fechar projeto"));
  gtk::aoClicar(fechar, [p] { p->escopo.disparar(p->fecharProjeto(), "fechar o projeto"); });
  gtk_box_pack_start(GTK_BOX(barra), p->iconeDoProjeto, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(barra), p->rotulo, TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(barra), p->giro, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(barra), p->criar, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(barra), p->buscaRapida, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(barra), p->testes, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(barra), p->execucoes, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(barra), recarregar, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(barra), fechar, FALSE, FALSE, 0);
  return barra;
}

} // namespace zerezi::projeto_painel
