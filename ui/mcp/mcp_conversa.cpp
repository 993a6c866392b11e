#include "ui/mcp/mcp_conversa.hpp"

#include <gtk/gtk.h>

#include <algorithm>
#include <memory>
#include <regex>
#include <string>

#include "app/chat/contexto_do_chat.hpp"
#include "app/estado/app_state.hpp"
#include "app/estado/familias/modos.hpp"
#include "app/estado/familias/motor_de_turnos.hpp"
#include "app/estado/familias/operacoes_da_biblioteca.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "base/fluxo.hpp"
#include "core/mcp/mcp.hpp"
#include "data/registros/conversation.hpp"
#include "textos/idioma.hpp"
#include "ui/avisos_na_tela/aviso_no_topo.hpp"
#include "ui/vista/ajudas_gtk.hpp"
#include "ui/avisos_na_tela/esconder_avisos.hpp"
#include "ui/entrada_desktop/widget_vivo.hpp"
#include "ui/menus/largura.hpp"
#include "ui/pecas/pastilhas_compositor.hpp"

namespace zerezi {

namespace {

constexpr const char* kIconeDoHub = "network-workgroup-symbolic";
constexpr const char* kIconeDoTerminal = "utilities-terminal-symbolic";
constexpr const char* kIconeDoCadeado = "changes-prevent-symbolic";
constexpr std::uint32_t kCorDoMcp = 0xFF0F766E;

// Holds no choice of its own: every row is drawn again from the state.
struct Seletor {
  AppState& estado;
  std::optional<Conversation> conversa;
  // Taken once at opening: the blank chat's first server also picks its mode.
  bool escolherModo = false;
  std::function<void()> fechar;
  GtkWidget* raiz = nullptr;
  guint ocioso = 0;
  base::Ouvivel::Id ouvinteDoEstado = 0;
  base::Ouvivel::Id ouvinteDoMcp = 0;
};

// The given conversation as the state holds it now, else the open one, else
// none for the blank chat.
const Conversation* seletorConversa(const Seletor& s) {
  const auto& atual = nucleo(s.estado).current;
  if (s.conversa) return atual && atual->id() == s.conversa->id() ? &*atual : &*s.conversa;
  return atual ? &*atual : nullptr;
}

bool seletorZu(const Seletor& s) {
  const Conversation* c = seletorConversa(s);
  return c ? c->zu : modosDaConversa(s.estado).zu();
}

void seletorAvisar(const std::optional<std::string>& recusa) {
  if (!recusa) return;
  esconderAvisos();
  avisarNoTopo(AvisoNoTopo{.texto = *recusa});
}

// A long unbroken text (an address, a server's error) breaks anywhere
// rather than widening the panel; with `linhas` it stops there, whole in
// its tooltip.
GtkWidget* seletorRotulo(const std::string& texto, const char* classe = nullptr, int linhas = 0) {
  // Pango counts the lines per paragraph: one paragraph, so the limit holds.
  std::string mostrado = texto;
  if (linhas > 0) std::replace(mostrado.begin(), mostrado.end(), '\n', ' ');
  GtkWidget* l = gtk_label_new(mostrado.c_str());
  gtk_label_set_xalign(GTK_LABEL(l), 0);
  gtk_label_set_line_wrap(GTK_LABEL(l), TRUE);
  gtk_label_set_line_wrap_mode(GTK_LABEL(l), PANGO_WRAP_WORD_CHAR);
  gtk_label_set_max_width_chars(GTK_LABEL(l), 44);
  if (linhas > 0) {
    gtk_label_set_ellipsize(GTK_LABEL(l), PANGO_ELLIPSIZE_END);
    gtk_label_set_lines(GTK_LABEL(l), linhas);
    if (texto.size() > 120) gtk::dicaQueQuebra(l, texto);
  }
  if (classe) gtk_style_context_add_class(gtk_widget_get_style_context(l), classe);
  return l;
}

void seletorNomear(GtkWidget* w, const std::string& nome) {
  atk_object_set_name(gtk_widget_get_accessible(w), nome.c_str());
}

void seletorDesenhar(const std::shared_ptr<Seletor>& s);

void seletorAgendar(const std::shared_ptr<Seletor>& s) {
  if (s->ocioso || !s->raiz) return;
  s->ocioso = g_idle_add_full(
      G_PRIORITY_DEFAULT_IDLE,
      +[](gpointer d) -> gboolean {
        auto& s = *static_cast<std::shared_ptr<Seletor>*>(d);
        s->ocioso = 0;
        if (s->raiz) seletorDesenhar(s);
        return G_SOURCE_REMOVE;
      },
      new std::shared_ptr<Seletor>(s), [](gpointer d) { delete static_cast<std::shared_ptr<Seletor>*>(d); });
}

base::Tarefa<void> seletorAlternar(std::shared_ptr<Seletor> s, std::string slug, bool ligar) {
  std::optional<std::string> recusa;
  if (ligar && s->escolherModo) {
    auto pedido = modosDaConversa(s->estado).escolherMcp(slug);
    recusa = co_await std::move(pedido);
  } else {
    auto pedido = motorDeTurnos(s->estado).alternarMcpNaConversa(slug, ligar, seletorConversa(*s));
    recusa = co_await std::move(pedido);
  }
  if (!s->raiz) co_return;
  seletorAvisar(recusa);
  // A refused switch goes back to what was stored.
  seletorAgendar(s);
}

base::Tarefa<void> seletorNovaConversaCom(AppState& estado, std::string slug) {
  auto pedido = motorDeTurnos(estado).abrirNovaConversaComMcp(std::move(slug));
  // The panel closed to open the new chat; the refusal still has to be read.
  seletorAvisar(co_await std::move(pedido));
}

GtkWidget* seletorControle(const std::shared_ptr<Seletor>& s, const ServidorMcp& servidor, bool selecionado,
                           bool cravadoAqui, bool outroSistema, const std::optional<std::string>& bloqueio) {
  const std::string slug = servidor.slug();
  const std::string nomeDoControle = "mcp-conversa-" + slug;
  if (cravadoAqui) {
    GtkWidget* cadeado = gtk_image_new_from_icon_name(kIconeDoCadeado, GTK_ICON_SIZE_BUTTON);
    const char* dica = t("Fixo nesta conversa. Para usar outro MCP, abra uma nova conversa.");
    gtk_widget_set_tooltip_text(cadeado, dica);
    gtk_widget_set_name(cadeado, nomeDoControle.c_str());
    seletorNomear(cadeado, servidor.nome + ": " + dica);
    return cadeado;
  }
  if (outroSistema) {
    GtkWidget* b = gtk_button_new_with_label(t("Nova conversa"));
    gtk_widget_set_tooltip_text(b, t("Abrir nova conversa com este MCP"));
    gtk_widget_set_name(b, nomeDoControle.c_str());
    gtk_widget_set_sensitive(b, !bloqueio);
    seletorNomear(b, std::string(t("Abrir nova conversa com este MCP")) + ": " + servidor.nome);
    g_object_set_data_full(G_OBJECT(b), "zerezi-slug", g_strdup(slug.c_str()), g_free);
    g_signal_connect_data(
        b, "clicked", G_CALLBACK(+[](GtkButton* b, gpointer d) {
          auto s = *static_cast<std::shared_ptr<Seletor>*>(d);
          std::string slug = static_cast<const char*>(g_object_get_data(G_OBJECT(b), "zerezi-slug"));
          AppState& estado = s->estado;
          if (s->fechar) s->fechar();
          base::disparar(seletorNovaConversaCom(estado, std::move(slug)), "nova conversa com o MCP");
        }),
        new std::shared_ptr<Seletor>(s),
        [](gpointer d, GClosure*) { delete static_cast<std::shared_ptr<Seletor>*>(d); },
        static_cast<GConnectFlags>(0));
    return b;
  }
  GtkWidget* chave = gtk_switch_new();
  gtk_switch_set_active(GTK_SWITCH(chave), selecionado);
  gtk_widget_set_valign(chave, GTK_ALIGN_CENTER);
  // A blocked server can still be switched off.
  gtk_widget_set_sensitive(chave, !bloqueio || selecionado);
  gtk_widget_set_name(chave, nomeDoControle.c_str());
  seletorNomear(chave, servidor.nome);
  g_object_set_data_full(G_OBJECT(chave), "zerezi-slug", g_strdup(slug.c_str()), g_free);
  g_signal_connect_data(
      chave, "notify::active", G_CALLBACK(+[](GObject* o, GParamSpec*, gpointer d) {
        auto s = *static_cast<std::shared_ptr<Seletor>*>(d);
        std::string slug = static_cast<const char*>(g_object_get_data(o, "zerezi-slug"));
        base::disparar(seletorAlternar(s, std::move(slug), gtk_switch_get_active(GTK_SWITCH(o)) != FALSE),
                       "MCP da conversa");
      }),
      new std::shared_ptr<Seletor>(s),
      [](gpointer d, GClosure*) { delete static_cast<std::shared_ptr<Seletor>*>(d); }, static_cast<GConnectFlags>(0));
  return chave;
}

GtkWidget* seletorLinha(const std::shared_ptr<Seletor>& s, const ServidorMcp& servidor) {
  const Conversation* c = seletorConversa(*s);
  const auto& motor = motorDeTurnos(s->estado);
  const std::string slug = servidor.slug();
  const auto escolhidos = motor.mcpsSelecionadosDe(c);
  const bool selecionado = std::find(escolhidos.begin(), escolhidos.end(), slug) != escolhidos.end();
  const bool cravadoAqui = selecionado && motor.mcpsCravadosDe(c).contains(slug);
  const bool utilidade = Mcp::instance().categoriaDe(slug) == CategoriaMcp::utilidade;
  const bool outroSistema = !selecionado && motor.mcpSistemaFixoDe(c) && !utilidade;
  const auto bloqueio = motivoBloqueioMcp(s->estado, servidor, c);

  std::string subtitulo = estadoMcpNoSeletor(Mcp::instance(), servidor);
  auto somar = [&](const std::string& parte) { subtitulo += " · " + parte; };
  if (utilidade) somar(t("Utilidade"));
  if (servidor.exclusivo) somar(t("Uso exclusivo"));
  if (cravadoAqui) somar(t("Fixo nesta conversa"));
  if (!cravadoAqui && bloqueio) somar(*bloqueio);

  GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 10);
  gtk_widget_set_name(linha, ("mcp-conversa-linha-" + slug).c_str());
  gtk_container_set_border_width(GTK_CONTAINER(linha), 6);
  const bool processo = !servidor.comando.empty() || servidor.referenciaLocal;
  GtkWidget* icone = gtk_image_new_from_icon_name(processo ? kIconeDoTerminal : kIconeDoHub, GTK_ICON_SIZE_LARGE_TOOLBAR);
  gtk_widget_set_valign(icone, GTK_ALIGN_START);
  gtk_box_pack_start(GTK_BOX(linha), icone, FALSE, FALSE, 0);
  GtkWidget* textos = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
  GtkWidget* titulo = seletorRotulo(servidor.nome);
  gtk_widget_set_name(titulo, ("mcp-conversa-titulo-" + slug).c_str());
  GtkWidget* sub = seletorRotulo(subtitulo, "dim-label", 4);
  gtk_widget_set_name(sub, ("mcp-conversa-estado-" + slug).c_str());
  gtk_box_pack_start(GTK_BOX(textos), titulo, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(textos), sub, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(linha), textos, TRUE, TRUE, 0);
  gtk_box_pack_end(GTK_BOX(linha),
                   seletorControle(s, servidor, selecionado, cravadoAqui, outroSistema, bloqueio), FALSE, FALSE, 0);
  return linha;
}

void seletorDesenhar(const std::shared_ptr<Seletor>& s) {
  GList* filhos = gtk_container_get_children(GTK_CONTAINER(s->raiz));
  for (GList* l = filhos; l; l = l->next) gtk_widget_destroy(GTK_WIDGET(l->data));
  g_list_free(filhos);

  const Conversation* c = seletorConversa(*s);
  const auto& motor = motorDeTurnos(s->estado);
  const auto servidores = motor.servidoresMcpExternos();
  const bool zu = seletorZu(*s);
  const auto fixo = zu ? std::nullopt : motor.mcpSistemaFixoDe(c);
  GtkBox* raiz = GTK_BOX(s->raiz);

  GtkWidget* cabeca = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  gtk_box_pack_start(GTK_BOX(cabeca), gtk_image_new_from_icon_name(kIconeDoHub, GTK_ICON_SIZE_BUTTON), FALSE, FALSE, 0);
  GtkWidget* titulo = seletorRotulo(t("MCPs desta conversa"));
  gtk_style_context_add_class(gtk_widget_get_style_context(titulo), "titulo-do-seletor");
  gtk_box_pack_start(GTK_BOX(cabeca), titulo, TRUE, TRUE, 0);
  GtkWidget* contador = gtk_label_new(
      (std::to_string(motor.mcpsSelecionadosDe(c).size()) + "/" + std::to_string(servidores.size())).c_str());
  gtk_widget_set_name(contador, "mcp-conversa-contador");
  gtk_box_pack_end(GTK_BOX(cabeca), contador, FALSE, FALSE, 0);
  gtk_box_pack_start(raiz, cabeca, FALSE, FALSE, 0);
  gtk_box_pack_start(raiz,
                     seletorRotulo(t("Só os conectores ligados aqui serão oferecidos à IA neste chat. Tokens continuam "
                                     "apenas neste aparelho."),
                                   "dim-label"),
                     FALSE, FALSE, 0);
  if (fixo) {
    GtkWidget* trava = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
    gtk_widget_set_name(trava, "mcp-conversa-trava");
    gtk_box_pack_start(GTK_BOX(trava), gtk_image_new_from_icon_name(kIconeDoCadeado, GTK_ICON_SIZE_BUTTON), FALSE,
                       FALSE, 0);
    gtk_box_pack_start(GTK_BOX(trava),
                       seletorRotulo(std::string(t("Esta conversa está ligada a")) + " " + fixo->nome + ". " +
                                     t("Para trocar de MCP, abra uma nova conversa com outro MCP.")),
                       TRUE, TRUE, 0);
    gtk_box_pack_start(raiz, trava, FALSE, FALSE, 0);
  }

  if (zu) {
    gtk_box_pack_start(raiz,
                       AvisoMcp(t("ZU Suporte é exclusiva: as ferramentas autenticadas da ZU já entram automaticamente "
                                  "e nenhum MCP externo é misturado.")),
                       FALSE, FALSE, 0);
  } else if (servidores.empty()) {
    gtk_box_pack_start(raiz, AvisoMcp(t("Nenhum MCP externo foi configurado. Adicione um em Ajustes > Habilidades > MCP.")),
                       FALSE, FALSE, 0);
  } else {
    GtkWidget* lista = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    for (std::size_t i = 0; i < servidores.size(); ++i) {
      if (i) gtk_box_pack_start(GTK_BOX(lista), gtk_separator_new(GTK_ORIENTATION_HORIZONTAL), FALSE, FALSE, 0);
      gtk_box_pack_start(GTK_BOX(lista), seletorLinha(s, servidores[i]), FALSE, FALSE, 0);
    }
    // The dropdown scrolls its whole content; a second scroll here would clip the last row.
    gtk_box_pack_start(raiz, lista, FALSE, FALSE, 0);
  }

  if (fixo) {
    GtkWidget* nova = gtk_button_new_with_label(t("Abrir nova conversa com outro MCP"));
    gtk_widget_set_name(nova, "mcp-conversa-nova");
    gtk_widget_set_halign(nova, GTK_ALIGN_END);
    g_signal_connect_data(
        nova, "clicked", G_CALLBACK(+[](GtkButton*, gpointer d) {
          auto s = *static_cast<std::shared_ptr<Seletor>*>(d);
          AppState& estado = s->estado;
          if (s->fechar) s->fechar();
          base::disparar(operacoesDaBiblioteca(estado).novoChat(), "nova conversa");
        }),
        new std::shared_ptr<Seletor>(s),
        [](gpointer d, GClosure*) { delete static_cast<std::shared_ptr<Seletor>*>(d); },
        static_cast<GConnectFlags>(0));
    gtk_box_pack_start(raiz, nova, FALSE, FALSE, 0);
  }
  gtk_widget_show_all(s->raiz);
}

} // namespace

std::string estadoMcpNoSeletor(const Mcp& mcp, const ServidorMcp& servidor) {
  switch (mcp.estadoDe(servidor)) {
  case EstadoMcp::desligado:
    return t("Desligado em Habilidades");
  case EstadoMcp::incompativel:
    return t("Requer o computador onde foi instalado");
  case EstadoMcp::conectando:
    return t("Conectando…");
  case EstadoMcp::pronto:
    return std::to_string(mcp.ferramentasDe(servidor).size()) + " " + t("ferramentas");
  case EstadoMcp::erro: {
    static const std::regex excecao("^Exception:\\s*");
    return std::regex_replace(mcp.erroDe(servidor), excecao, "", std::regex_constants::format_first_only);
  }
  }
  return {};
}

std::optional<std::string> motivoBloqueioMcp(const AppState& estado, const ServidorMcp& servidor,
                                             const Conversation* conversa) {
  const bool zu = conversa ? conversa->zu : modosDaConversa(estado).zu();
  if (zu) return t("A ZU usa somente as ferramentas próprias dela.");
  if (!servidor.ligado) return t("Ative este servidor em Ajustes > Habilidades > MCP.");
  if (servidor.referenciaLocal)
    return t("Este MCP usa um processo instalado em outro computador. Abra o chat naquele computador para usá-lo.");
  switch (motorDeTurnos(estado).contextoMcpDe(conversa)) {
  case ContextoMcp::projetoLocal:
    if (!servidor.permiteProjetoLocal) return t("Bloqueado neste projeto local. Altere a compatibilidade em Habilidades.");
    break;
  case ContextoMcp::projetoRemoto:
    if (!servidor.permiteProjetoRemoto)
      return t("Bloqueado neste servidor remoto. Altere a compatibilidade em Habilidades.");
    break;
  case ContextoMcp::chat:
    break;
  }
  return std::nullopt;
}

GtkWidget* AvisoMcp(const std::string& texto) {
  GtkWidget* caixa = gtk_frame_new(nullptr);
  gtk_widget_set_name(caixa, "aviso-mcp");
  gtk_widget_set_hexpand(caixa, TRUE);
  GtkWidget* l = seletorRotulo(texto);
  gtk_container_set_border_width(GTK_CONTAINER(caixa), 4);
  gtk_widget_set_margin_start(l, 8);
  gtk_widget_set_margin_end(l, 8);
  gtk_widget_set_margin_top(l, 8);
  gtk_widget_set_margin_bottom(l, 8);
  gtk_container_add(GTK_CONTAINER(caixa), l);
  return caixa;
}

void abrirSeletorMcpDaConversa(AppState& estado, GtkWidget* ancora, std::optional<Conversation> conversa) {
  auto s = std::make_shared<Seletor>(Seletor{.estado = estado, .conversa = std::move(conversa)});
  s->escolherModo = modosDaConversa(estado).precisaEscolherModo();
  largura::mostrarDropdown(
      ancora,
      [s](std::function<void()> fechar) {
        s->fechar = std::move(fechar);
        s->raiz = gtk_box_new(GTK_ORIENTATION_VERTICAL, 8);
        gtk_widget_set_name(s->raiz, "seletor-mcp-da-conversa");
        gtk_container_set_border_width(GTK_CONTAINER(s->raiz), 12);
        seletorDesenhar(s);
        s->ouvinteDoEstado = s->estado.adicionarOuvinte([w = std::weak_ptr<Seletor>(s)] {
          if (auto s = w.lock()) seletorAgendar(s);
        });
        s->ouvinteDoMcp = Mcp::instance().adicionarOuvinte([w = std::weak_ptr<Seletor>(s)] {
          if (auto s = w.lock()) seletorAgendar(s);
        });
        g_signal_connect_data(
            s->raiz, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer d) {
              auto& s = *static_cast<std::shared_ptr<Seletor>*>(d);
              s->raiz = nullptr;
              s->fechar = nullptr;
              if (s->ouvinteDoEstado) s->estado.removerOuvinte(s->ouvinteDoEstado);
              if (s->ouvinteDoMcp) Mcp::instance().removerOuvinte(s->ouvinteDoMcp);
              s->ouvinteDoEstado = s->ouvinteDoMcp = 0;
              if (s->ocioso) g_source_remove(s->ocioso);
              s->ocioso = 0;
            }),
            new std::shared_ptr<Seletor>(s),
            [](gpointer d, GClosure*) { delete static_cast<std::shared_ptr<Seletor>*>(d); },
            static_cast<GConnectFlags>(0));
        return s->raiz;
      },
      {.largura = 390, .alturaMax = 420});
}

GtkWidget* PastilhaMcp(AppState& estado, std::function<const Conversation*()> conversa, bool compacta) {
  const Conversation* c = conversa ? conversa() : nullptr;
  const auto& motor = motorDeTurnos(estado);
  const std::size_t ativos = motor.mcpsAtivosDe(c).size();
  const bool cravada = motor.mcpCravadoNaConversa(c);
  std::string dica = t("Escolher MCPs desta conversa");
  if (cravada) {
    dica = t("MCP fixo nesta conversa");
  } else if (ativos > 0) {
    dica += " (" + std::to_string(ativos) + ")";
  }
  auto ancora = std::make_shared<GtkWidget*>(nullptr);
  GtkWidget* p = PastilhaDoCompositor(CamposDaPastilha{
      .icone = kIconeDoHub,
      .cor = kCorDoMcp,
      .dica = dica,
      .rotulo = ativos > 0 && !compacta ? std::optional<std::string>("MCP") : std::nullopt,
      .ligada = ativos > 0,
      .cadeado = cravada,
      .aoTocar =
          [&estado, conversa, ancora] {
            const Conversation* c = conversa ? conversa() : nullptr;
            if (!*ancora) return;
            // The composer draws the pill anew when the choice changes, and a
            // panel goes with the control it points at: it points at the
            // pill's place instead, so it stays open while servers change.
            GtkWidget* lugar = gtk_widget_get_parent(*ancora);
            abrirSeletorMcpDaConversa(estado, lugar ? lugar : *ancora,
                                      c ? std::optional<Conversation>(*c) : std::nullopt);
          },
  });
  *ancora = p; // the pill owns the closure: it never outlives the widget
  gtk_widget_set_name(p, "pastilha-mcp");
  // The label is gone when compact or idle: the name says what the pill is.
  atk_object_set_name(gtk_widget_get_accessible(p), dica.c_str());
  return p;
}

} // namespace zerezi
