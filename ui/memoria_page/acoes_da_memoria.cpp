// What the memory page does: reload, write, switch, forget and sync. Each
// runs detached and to its end (a sync cut half-way would leave the state
// thinking one is still running); only the screen work waits for the page.
#include <gtk/gtk.h>

#include <exception>
#include <utility>

#include "app/estado/familias/dados_da_conta.hpp"
#include "app/estado/familias/projetos_remotos.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "base/cancelamento.hpp"
#include "data/banco/db.hpp"
#include "data/preferencias/store.hpp"
#include "rede/llm_exception.hpp"
#include "textos/idioma.hpp"
#include "ui/dialogos/aguarda_resposta.hpp"
#include "ui/dialogos/dialogos_das_acoes.hpp"
#include "ui/memoria_page/pagina_da_memoria.hpp"
#include "ui/memoria_page/regras_da_memoria.hpp"

namespace zerezi::memoria_page {

namespace {

// A question with "Cancelar" and a destructive "Esquecer" named `nomeDoSim`;
// true only for that button.
base::Tarefa<bool> perguntarSeEsquece(GtkWidget* origem, const char* nomeDoDialogo, std::string titulo,
                                      std::string texto, const char* nomeDoSim, int linhasMaximas) {
  GtkWidget* d = gtk_dialog_new();
  gtk_widget_set_name(d, nomeDoDialogo);
  gtk_window_set_title(GTK_WINDOW(d), titulo.c_str());
  gtk_window_set_modal(GTK_WINDOW(d), TRUE);
  GtkWidget* topo = origem ? gtk_widget_get_toplevel(origem) : nullptr;
  if (GTK_IS_WINDOW(topo)) {
    gtk_window_set_transient_for(GTK_WINDOW(d), GTK_WINDOW(topo));
    gtk_window_set_destroy_with_parent(GTK_WINDOW(d), TRUE);
  }
  gtk_window_set_default_size(GTK_WINDOW(d), 420, -1);
  GtkWidget* area = gtk_dialog_get_content_area(GTK_DIALOG(d));
  gtk_container_set_border_width(GTK_CONTAINER(area), 16);
  gtk_box_set_spacing(GTK_BOX(area), 8);
  GtkWidget* cabeca = gtk_label_new(titulo.c_str());
  gtk_widget_set_name(cabeca, "dialogo-titulo");
  gtk_label_set_xalign(GTK_LABEL(cabeca), 0);
  gtk_style_context_add_class(gtk_widget_get_style_context(cabeca), "titulo");
  gtk_box_pack_start(GTK_BOX(area), cabeca, FALSE, FALSE, 0);
  GtkWidget* corpo = gtk_label_new(texto.c_str());
  gtk_widget_set_name(corpo, "dialogo-texto");
  gtk_label_set_xalign(GTK_LABEL(corpo), 0);
  gtk_label_set_line_wrap(GTK_LABEL(corpo), TRUE);
  gtk_label_set_line_wrap_mode(GTK_LABEL(corpo), PANGO_WRAP_WORD_CHAR);
  gtk_label_set_max_width_chars(GTK_LABEL(corpo), 48);
  if (linhasMaximas > 0) {
    gtk_label_set_lines(GTK_LABEL(corpo), linhasMaximas);
    gtk_label_set_ellipsize(GTK_LABEL(corpo), PANGO_ELLIPSIZE_END);
  }
  gtk_box_pack_start(GTK_BOX(area), corpo, FALSE, FALSE, 0);
  GtkWidget* nao = gtk_dialog_add_button(GTK_DIALOG(d), t("Cancelar"), GTK_RESPONSE_CANCEL);
  gtk_widget_set_name(nao, "dialogo-botao-cancelar");
  GtkWidget* sim = gtk_dialog_add_button(GTK_DIALOG(d), t("Esquecer"), GTK_RESPONSE_ACCEPT);
  gtk_widget_set_name(sim, nomeDoSim);
  gtk_style_context_add_class(gtk_widget_get_style_context(sim), "destructive-action");
  // Enter must not forget: the safe answer is the default.
  gtk_dialog_set_default_response(GTK_DIALOG(d), GTK_RESPONSE_CANCEL);
  gtk_widget_show_all(d);
  gtk_widget_grab_focus(nao);
  const int resposta = co_await dialogos::AguardaResposta(d, std::nullopt);
  co_return resposta == GTK_RESPONSE_ACCEPT;
}

void avisar(Pagina& p, const std::string& texto) {
  if (p.aberta()) acoes::avisar(p.raiz, texto);
}

base::Tarefa<void> sincronizarSeConectada(Pagina& p) {
  if (!p.conectada()) co_return;
  auto sync = dadosDaConta(p.app).sincronizarMemorias();
  co_await std::move(sync);
}

base::Tarefa<void> aoIniciar(std::shared_ptr<Pagina> p) {
  auto sync = dadosDaConta(p->app).sincronizarMemorias();
  co_await std::move(sync);
  if (!p->aberta()) co_return;
  auto recarga = carregar(p);
  co_await std::move(recarga);
}

} // namespace

base::Tarefa<void> carregar(std::shared_ptr<Pagina> p) {
  auto leitura = nucleo(p->app).db.listMemorias(p->conta());
  std::vector<Memoria> lista = co_await std::move(leitura);
  if (p->aberta()) {
    p->memorias = std::move(lista);
    p->carregando = false;
    p->repintar();
  }
  auto contagem = dadosDaConta(p->app).contarMemorias();
  co_await std::move(contagem);
}

void iniciar(const std::shared_ptr<Pagina>& p) {
  base::disparar(carregar(p), "carregar memórias");
  if (p->conectada()) base::disparar(aoIniciar(p), "sincronizar memórias ao abrir");
}

base::Tarefa<void> editar(std::shared_ptr<Pagina> p, std::optional<Memoria> memoria) {
  acoes::PedidoDeTexto pedido;
  pedido.nome = "memoria-editor";
  pedido.titulo = memoria ? t("Editar lembrança") : t("Lembrar disto");
  pedido.valor = memoria ? memoria->texto : std::string();
  pedido.dica = t("Ex.: prefere respostas curtas e diretas");
  pedido.confirmar = t("Salvar");
  pedido.linhasMinimas = 2;
  pedido.linhasMaximas = 4;
  auto dialogo = acoes::pedirTexto(p->raiz, std::move(pedido));
  const std::optional<std::string> texto = co_await std::move(dialogo);
  if (!texto) co_return;
  std::optional<Memoria> gravar = memoriaDoEditor(memoria, *texto, p->conta(), NucleoDoEstado::nowMs());
  if (!gravar) co_return;
  auto escrita = nucleo(p->app).db.upsertMemoria(*gravar);
  co_await std::move(escrita);
  auto sync = sincronizarSeConectada(*p);
  co_await std::move(sync);
  auto recarga = carregar(p);
  co_await std::move(recarga);
}

base::Tarefa<void> alternar(std::shared_ptr<Pagina> p, Memoria memoria, bool ativa) {
  memoria.ativa = ativa;
  memoria.updatedAt = NucleoDoEstado::nowMs();
  memoria.syncState = "dirty";
  auto escrita = nucleo(p->app).db.upsertMemoria(memoria);
  co_await std::move(escrita);
  auto sync = sincronizarSeConectada(*p);
  co_await std::move(sync);
  auto recarga = carregar(p);
  co_await std::move(recarga);
}

base::Tarefa<void> definirMemoriaAtiva(std::shared_ptr<Pagina> p, bool ativa) {
  auto escrita = nucleo(p->app).store.setMemoriaAtiva(ativa);
  co_await std::move(escrita);
  if (p->aberta()) p->repintar();
}

base::Tarefa<bool> apagar(std::shared_ptr<Pagina> p, Memoria memoria) {
  std::string falha;
  try {
    auto esquecer = dadosDaConta(p->app).esquecerMemoria(std::move(memoria));
    co_await std::move(esquecer);
    co_return true;
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (...) {
    falha = textoDaFalha(std::current_exception());
  }
  avisar(*p, std::string(t("Não foi possível apagar esta lembrança da conta.")) + " " +
                 nucleo(p->app).erroParaTela(falha));
  co_return false;
}

base::Tarefa<void> confirmarEApagar(std::shared_ptr<Pagina> p, Memoria memoria) {
  auto pergunta = perguntarSeEsquece(p->raiz, "memoria-confirmar", t("Esquecer esta lembrança?"), memoria.texto,
                                     "memoria:confirmar-apagar", 6);
  const bool sim = co_await std::move(pergunta);
  if (!sim || !p->aberta()) co_return;
  auto apaga = apagar(p, std::move(memoria));
  if (!co_await std::move(apaga)) co_return;
  auto recarga = carregar(p);
  co_await std::move(recarga);
}

base::Tarefa<void> esquecerTudo(std::shared_ptr<Pagina> p) {
  const std::string texto = p->conectada()
                                ? t("Apaga as lembranças da sua conta e dos aparelhos sincronizados. As conversas continuam.")
                                : t("Apaga todas as lembranças deste aparelho. As conversas continuam.");
  auto pergunta = perguntarSeEsquece(p->raiz, "memoria-esquecer-tudo", t("Esquecer tudo?"), texto,
                                     "memoria:confirmar-esquecer-tudo", 0);
  if (!co_await std::move(pergunta)) co_return;
  auto tudo = projetosRemotos(p->app).esquecerTudo();
  co_await std::move(tudo);
  auto recarga = carregar(p);
  co_await std::move(recarga);
}

base::Tarefa<void> sincronizar(std::shared_ptr<Pagina> p) {
  p->carregando = true;
  if (p->aberta()) p->repintar();
  auto sync = dadosDaConta(p->app).sincronizarMemorias();
  const int mudancas = co_await std::move(sync);
  auto recarga = carregar(p);
  co_await std::move(recarga);
  avisar(*p, avisoDaSincronizacao(dadosDaConta(p->app).erroDeMemoria, mudancas));
}

} // namespace zerezi::memoria_page
