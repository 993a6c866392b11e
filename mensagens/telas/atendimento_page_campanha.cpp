// The desk page's campaigns tab: an approved template, the opted-in
// recipients, and the confirmed creation with its repeat key.
#include <algorithm>

#include "mensagens/atendente/atendimento_textos.hpp"
#include "mensagens/telas/atendimento_page_privado.hpp"
#include "ui/dialogos/aguarda_resposta.hpp"
#include "ui/pecas/superficies.hpp"
#include "ui/vista/ajudas_gtk.hpp"

namespace zerezi::atendimento_page_detalhe {

namespace {

const char* const kFalta = "Preencha os campos obrigatórios.";

std::string rotuloDoModelo(const ModeloDeMensagem& m) { return m.nome() + " · " + m.idioma(); }

// Yes only on the confirm button, and only while the account stayed.
base::Tarefa<bool> confirmar(Dono p, ModeloDeMensagem modelo, std::size_t quantos) {
  GtkWidget* d = dialogos::novoDialogoComTitulo(p->a("Confirmar campanha").c_str());
  if (!d) co_return false;
  gtk_widget_set_name(d, "atendimento-campanha-dialogo");
  GtkWidget* area = gtk_dialog_get_content_area(GTK_DIALOG(d));
  GtkWidget* texto = rotulo(modelo.nome() + "\n" + modelo.texto() + "\n" + p->a("Destinatários com opt-in") + ": " +
                            std::to_string(quantos));
  gtk_widget_set_name(texto, "atendimento-campanha-resumo");
  gtk_container_set_border_width(GTK_CONTAINER(area), 12);
  gtk_box_pack_start(GTK_BOX(area), texto, FALSE, FALSE, 0);
  GtkWidget* cancelar = gtk_dialog_add_button(GTK_DIALOG(d), p->a("Cancelar").c_str(), GTK_RESPONSE_CANCEL);
  gtk_widget_set_name(cancelar, "atendimento-campanha-cancelar");
  GtkWidget* sim = gtk_dialog_add_button(GTK_DIALOG(d), p->a("Criar campanha").c_str(), GTK_RESPONSE_ACCEPT);
  gtk_widget_set_name(sim, "atendimento-campanha-confirmar");
  gtk_style_context_add_class(gtk_widget_get_style_context(sim), "suggested-action");
  auto trocado = std::make_shared<bool>(false);
  auto aberto = std::make_shared<bool>(true);
  g_signal_connect_data(d, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer x) { *static_cast<std::shared_ptr<bool>*>(x)->get() = false; }),
                        new std::shared_ptr<bool>(aberto),
                        +[](gpointer x, GClosure*) { delete static_cast<std::shared_ptr<bool>*>(x); }, GConnectFlags(0));
  const base::Ouvivel::Id ouvinte = p->cliente->adicionarOuvinte([d, area, texto, cancelar, sim, trocado, aberto, fraca = std::weak_ptr<Pagina>(p)] {
    auto dono = fraca.lock();
    if (!*aberto || *trocado || !dono || !dono->cliente || dono->cliente->atual()) return;
    // Another account signed in: the dialog only says so.
    *trocado = true;
    gtk_widget_destroy(texto);
    gtk_widget_hide(cancelar);
    gtk_widget_hide(sim);
    gtk_window_set_title(GTK_WINDOW(d), "");
    GtkWidget* aviso = rotulo(dono->a("A conta mudou. Abra novamente."));
    gtk_widget_set_name(aviso, "atendimento-campanha-conta-mudou");
    gtk_box_pack_start(GTK_BOX(area), aviso, FALSE, FALSE, 0);
    gtk_widget_show(aviso);
  });
  gtk_widget_show_all(d);
  dialogos::AguardaResposta espera(d, std::nullopt);
  const int resposta = co_await espera;
  if (p->cliente) p->cliente->removerOuvinte(ouvinte);
  co_return !*trocado && resposta == GTK_RESPONSE_ACCEPT;
}

base::Tarefa<void> criar(Dono p) {
  if (!p->modeloEscolhido || !p->admin() || p->ocupado) co_return;
  const ModeloDeMensagem modelo = *p->modeloEscolhido;
  std::vector<std::string> contatos(p->selecionados.begin(), p->selecionados.end());
  std::sort(contatos.begin(), contatos.end());
  if (contatos.empty() || contatos.size() > AtendimentoCliente::kLimiteDaCampanha) {
    avisar(*p, p->a(kFalta));
    co_return;
  }
  // The same template and recipients keep their key across cancels and failures.
  const std::string assinatura = atendimento_page::assinaturaDaCampanha(modelo, contatos);
  if (assinatura != p->assinaturaDaCampanha) {
    p->assinaturaDaCampanha = assinatura;
    p->chaveDaCampanha = AtendimentoCliente::chave();
  }
  auto pergunta = confirmar(p, modelo, contatos.size());
  const bool sim = co_await std::move(pergunta);
  if (!sim || !p->segue()) co_return;
  auto envio = ocupadoDurante(
      p,
      [p, modelo, contatos]() -> base::Tarefa<void> {
        auto criacao = p->cliente->criarCampanha(p->chaveDaCampanha, modelo.nome(), modelo.idioma(), contatos);
        co_await std::move(criacao);
        auto leitura = p->cliente->relatorio();
        const nlohmann::json r = co_await std::move(leitura);
        p->relatorio = Json::parse(r.dump());
      },
      p->a("Operação concluída."));
  co_await std::move(envio);
}

} // namespace

void _campanha(const Dono& p) {
  if (p->modeloEscolhido && p->admin() && !p->ocupado) base::disparar(criar(p), "criar uma campanha do WhatsApp");
}

void _campanhas(const Dono& p) {
  GtkWidget* lugar = p->campanhas;
  gtk::esvaziar(lugar);
  std::weak_ptr<Pagina> fraca = p;
  gtk_box_pack_start(GTK_BOX(lugar),
                     rotulo(p->a("Somente WhatsApp, modelos aprovados e consentimento conferido no servidor."),
                            "label { opacity: 0.75; }"),
                     FALSE, FALSE, 0);

  gtk_box_pack_start(GTK_BOX(lugar), rotulo(p->a("Modelo aprovado")), FALSE, FALSE, 0);
  GtkWidget* modelos = gtk_combo_box_text_new();
  gtk_widget_set_name(modelos, "atendimento-modelo-campanha");
  atk_object_set_name(gtk_widget_get_accessible(modelos), p->a("Modelo aprovado").c_str());
  int escolhido = -1;
  for (std::size_t i = 0; i < p->modelosDaCampanha.size(); ++i) {
    const auto& m = p->modelosDaCampanha[i];
    gtk_combo_box_text_append(GTK_COMBO_BOX_TEXT(modelos), std::to_string(i).c_str(), rotuloDoModelo(m).c_str());
    if (p->modeloEscolhido && m.nome() == p->modeloEscolhido->nome() && m.idioma() == p->modeloEscolhido->idioma())
      escolhido = static_cast<int>(i);
  }
  gtk_combo_box_set_active(GTK_COMBO_BOX(modelos), escolhido);
  gtk_widget_set_sensitive(modelos, !p->ocupado);
  gtk_widget_set_halign(modelos, GTK_ALIGN_START);
  gtk_box_pack_start(GTK_BOX(lugar), modelos, FALSE, FALSE, 0);
  GtkWidget* texto = rotulo(p->modeloEscolhido ? p->modeloEscolhido->texto() : "", "label { opacity: 0.8; }");
  gtk_widget_set_name(texto, "atendimento-modelo-texto");
  gtk_box_pack_start(GTK_BOX(lugar), texto, FALSE, FALSE, 0);
  g_signal_connect_data(modelos, "changed", G_CALLBACK(+[](GtkComboBox* c, gpointer d) {
                          auto dono = static_cast<std::weak_ptr<Pagina>*>(d)->lock();
                          const int i = gtk_combo_box_get_active(c);
                          if (!dono || i < 0 || static_cast<std::size_t>(i) >= dono->modelosDaCampanha.size()) return;
                          dono->modeloEscolhido = dono->modelosDaCampanha[static_cast<std::size_t>(i)];
                          // Rebuilt from an idle: the drop-down that changed is among the rebuilt.
                          g_idle_add_full(G_PRIORITY_DEFAULT_IDLE, +[](gpointer x) -> gboolean {
                                            auto q = static_cast<std::weak_ptr<Pagina>*>(x)->lock();
                                            if (q && q->raiz && q->campanhas) _campanhas(q);
                                            return G_SOURCE_REMOVE;
                                          },
                                          new std::weak_ptr<Pagina>(dono),
                                          +[](gpointer x) { delete static_cast<std::weak_ptr<Pagina>*>(x); });
                        }),
                        new std::weak_ptr<Pagina>(p),
                        +[](gpointer d, GClosure*) { delete static_cast<std::weak_ptr<Pagina>*>(d); }, GConnectFlags(0));

  gtk_box_pack_start(GTK_BOX(lugar), cabecalhoDeSecao(p->a("Destinatários com opt-in")), FALSE, FALSE, 0);
  if (p->destinatarios.empty()) {
    GtkWidget* nada = rotulo(p->a("Nenhum item"));
    gtk_widget_set_name(nada, "atendimento-vazio-destinatarios");
    gtk_box_pack_start(GTK_BOX(lugar), nada, FALSE, FALSE, 0);
  }
  for (const auto& d : p->destinatarios) {
    const std::string id = textoDe(d, "id");
    GtkWidget* marca = gtk_check_button_new_with_label(textoDe(d, "nome").c_str());
    gtk_widget_set_name(marca, ("atendimento-destinatario-" + id).c_str());
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(marca), p->selecionados.contains(id));
    gtk_widget_set_sensitive(marca, !p->ocupado);
    struct Alvo {
      std::weak_ptr<Pagina> p;
      std::string id;
    };
    g_signal_connect_data(marca, "toggled", G_CALLBACK(+[](GtkToggleButton* b, gpointer x) {
                            auto* a = static_cast<Alvo*>(x);
                            auto dono = a->p.lock();
                            if (!dono) return;
                            if (gtk_toggle_button_get_active(b)) dono->selecionados.insert(a->id);
                            else dono->selecionados.erase(a->id);
                          }),
                          new Alvo{p, id}, +[](gpointer x, GClosure*) { delete static_cast<Alvo*>(x); },
                          GConnectFlags(0));
    gtk_box_pack_start(GTK_BOX(lugar), marca, FALSE, FALSE, 0);
  }

  GtkWidget* criar = gtk_button_new_with_label(p->a("Criar campanha").c_str());
  gtk_widget_set_name(criar, "atendimento-criar-campanha");
  gtk_style_context_add_class(gtk_widget_get_style_context(criar), "suggested-action");
  gtk_widget_set_halign(criar, GTK_ALIGN_START);
  gtk_widget_set_sensitive(criar, !p->ocupado && p->modeloEscolhido.has_value());
  gtk::aoClicar(criar, [fraca] {
    if (auto dono = fraca.lock()) _campanha(dono);
  });
  gtk_box_pack_start(GTK_BOX(lugar), criar, FALSE, FALSE, 8);
  gtk_widget_show_all(lugar);
}

} // namespace zerezi::atendimento_page_detalhe
