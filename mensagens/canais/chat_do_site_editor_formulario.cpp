#include <gtk/gtk.h>

#include <cmath>

#include "base/regex.hpp"
#include "base/texto.hpp"
#include "mensagens/atendente/atendente_estado.hpp"
#include "mensagens/canais/chat_do_site_editor_privado.hpp"
#include "mensagens/canais/chat_do_site_servico.hpp"
#include "textos/idioma.hpp"
#include "ui/vista/ajudas_gtk.hpp"
#include "ui/vista/estilo_local.hpp"

// The editor's form, top to bottom.
namespace zerezi::chat_do_site {

namespace chat_do_site_editor_formulario_detalhe {

constexpr const char* kPaleta[] = {"#4F46E5", "#2563EB", "#0891B2", "#059669", "#65A30D",
                                   "#D97706", "#DC2626", "#DB2777", "#7C3AED", "#111827"};

GtkWidget* ultimoFilho(GtkWidget* caixa) {
  GList* filhos = gtk_container_get_children(GTK_CONTAINER(caixa));
  GList* ultimo = g_list_last(filhos);
  GtkWidget* r = ultimo ? GTK_WIDGET(ultimo->data) : nullptr;
  g_list_free(filhos);
  return r;
}

// A widget shown only while `quando()` holds, at every refresh.
GtkWidget* condicional(EditorDoChatSite& e, GtkWidget* w, std::function<bool()> quando) {
  gtk_widget_show_all(w);
  gtk_widget_set_no_show_all(w, TRUE);
  gtk_widget_set_visible(w, quando());
  e.aoAtualizar(w, [w, quando] { gtk_widget_set_visible(w, quando()); });
  return w;
}

// Keeps a text buffer within `maximo` characters as it is typed or pasted into.
void limitar(GtkTextBuffer* buffer, int maximo) {
  g_object_set_data(G_OBJECT(buffer), "chat-site-maximo", GINT_TO_POINTER(maximo));
  g_signal_connect(buffer, "insert-text", G_CALLBACK(+[](GtkTextBuffer* b, GtkTextIter* onde, gchar* texto, gint n,
                                                         gpointer) {
                     const int maximo = GPOINTER_TO_INT(g_object_get_data(G_OBJECT(b), "chat-site-maximo"));
                     const glong atual = gtk_text_buffer_get_char_count(b);
                     const glong novos = g_utf8_strlen(texto, n);
                     if (atual + novos <= maximo) return;
                     g_signal_stop_emission_by_name(b, "insert-text");
                     const glong cabe = maximo - atual;
                     if (cabe <= 0) return;
                     const gchar* fim = g_utf8_offset_to_pointer(texto, cabe);
                     // Inserted again without this handler; the default one revalidates `onde`.
                     g_object_set_data(G_OBJECT(b), "chat-site-maximo", GINT_TO_POINTER(G_MAXINT));
                     gtk_text_buffer_insert(b, onde, texto, static_cast<gint>(fim - texto));
                     g_object_set_data(G_OBJECT(b), "chat-site-maximo", GINT_TO_POINTER(maximo));
                   }),
                   nullptr);
}

GtkWidget* contador(const char* nome) {
  GtkWidget* r = nota("", nome);
  gtk_label_set_xalign(GTK_LABEL(r), 1);
  return r;
}

void contarLinha(GtkWidget* rotulo, GtkEntryBuffer* b) {
  auto pintar = [](GtkEntryBuffer* b, GtkWidget* rotulo) {
    const std::string s = std::to_string(gtk_entry_buffer_get_length(b)) + "/" +
                          std::to_string(gtk_entry_buffer_get_max_length(b));
    gtk_label_set_text(GTK_LABEL(rotulo), s.c_str());
  };
  pintar(b, rotulo);
  g_signal_connect_object(b, "notify::text", G_CALLBACK(+[](GtkEntryBuffer* b, GParamSpec*, gpointer r) {
                            const std::string s = std::to_string(gtk_entry_buffer_get_length(b)) + "/" +
                                                  std::to_string(gtk_entry_buffer_get_max_length(b));
                            gtk_label_set_text(GTK_LABEL(r), s.c_str());
                          }),
                          rotulo, GConnectFlags(0));
}

void contarTexto(GtkWidget* rotulo, GtkTextBuffer* b, int maximo) {
  g_object_set_data(G_OBJECT(rotulo), "chat-site-maximo", GINT_TO_POINTER(maximo));
  auto pintar = +[](GtkTextBuffer* b, gpointer r) {
    const int maximo = GPOINTER_TO_INT(g_object_get_data(G_OBJECT(r), "chat-site-maximo"));
    const std::string s = std::to_string(gtk_text_buffer_get_char_count(b)) + "/" + std::to_string(maximo);
    gtk_label_set_text(GTK_LABEL(r), s.c_str());
  };
  pintar(b, rotulo);
  g_signal_connect_object(b, "changed", G_CALLBACK(pintar), rotulo, GConnectFlags(0));
}

// A one-line field with its character counter under it.
GtkWidget* linhaComLimite(GtkEntryBuffer* b, const std::string& rotulo, const std::string& dica,
                          const std::string& chave) {
  GtkWidget* caixa = campoDeTexto(b, rotulo, dica, chave);
  GtkWidget* c = contador((chave + "-contador").c_str());
  contarLinha(c, b);
  gtk_box_pack_start(GTK_BOX(caixa), c, FALSE, FALSE, 0);
  return caixa;
}

GtkWidget* textoComLimite(GtkTextBuffer* b, const std::string& rotulo, int minimo, int maximo, int limite,
                          const std::string& chave) {
  limitar(b, limite);
  GtkWidget* caixa = caixaDeTexto(b, rotulo, minimo, maximo, chave);
  GtkWidget* c = contador((chave + "-contador").c_str());
  contarTexto(c, b, limite);
  gtk_box_pack_start(GTK_BOX(caixa), c, FALSE, FALSE, 0);
  return caixa;
}

// A switch bound to one of the form's own values.
GtkWidget* interruptorDe(EditorDoChatSite& e, const std::string& titulo, bool* valor, const std::string& chave) {
  return interruptor(e, titulo, [valor] { return *valor; }, [valor](bool v) { *valor = v; }, chave);
}

void aoMudarTexto(GtkEntryBuffer* b, PaginaDoEditor* p) {
  g_signal_connect(b, "notify::text", G_CALLBACK(+[](GtkEntryBuffer*, GParamSpec*, gpointer d) {
                     auto* p = static_cast<PaginaDoEditor*>(d);
                     if (p->e.aberto()) p->e.atualizar();
                   }),
                   p);
}

void aoMudarTexto(GtkTextBuffer* b, PaginaDoEditor* p) {
  g_signal_connect(b, "changed", G_CALLBACK(+[](GtkTextBuffer*, gpointer d) {
                     auto* p = static_cast<PaginaDoEditor*>(d);
                     if (p->e.aberto()) p->e.atualizar();
                   }),
                   p);
}

GtkWidget* paleta(PaginaDoEditor* p) {
  GtkWidget* fluxo = gtk_flow_box_new();
  gtk_widget_set_name(fluxo, "chat-site-paleta");
  gtk_flow_box_set_selection_mode(GTK_FLOW_BOX(fluxo), GTK_SELECTION_NONE);
  gtk_flow_box_set_max_children_per_line(GTK_FLOW_BOX(fluxo), 10);
  for (const char* cor : kPaleta) {
    GtkWidget* b = gtk_button_new();
    gtk_widget_set_name(b, (std::string("chat-site-cor-") + cor).c_str());
    atk_object_set_name(gtk_widget_get_accessible(b), cor);
    gtk_widget_set_tooltip_text(b, cor);
    estiloLocal(b, std::string("background-image: none; background-color: ") + cor +
                       "; border-radius: 999px; min-width: 28px; min-height: 28px; padding: 2px; color: white;");
    GtkWidget* marca = gtk_image_new_from_icon_name("object-select-symbolic", GTK_ICON_SIZE_MENU);
    gtk_container_add(GTK_CONTAINER(b), marca);
    const std::string valor = cor;
    gtk::aoClicar(b, [p, valor] {
      p->cor = valor;
      gtk_entry_buffer_set_text(p->corPersonalizada, valor.c_str(), -1);
      p->e.atualizar();
    });
    gtk_widget_show(marca);
    gtk_widget_set_no_show_all(marca, TRUE);
    p->e.aoAtualizar(marca, [p, marca, valor] { gtk_widget_set_visible(marca, p->cor == valor); });
    gtk_widget_set_visible(marca, p->cor == valor);
    gtk_container_add(GTK_CONTAINER(fluxo), b);
  }
  return fluxo;
}

struct Avatar {
  PaginaDoEditor* p;
  std::shared_ptr<const std::string> bytes;
  GdkPixbuf* imagem = nullptr;
  ~Avatar() {
    if (imagem) g_object_unref(imagem);
  }
  // Decoded again only when the logo changed.
  GdkPixbuf* imagemAtual() {
    auto agora = p->imagemDoLogo();
    if (agora == bytes) return imagem;
    bytes = agora;
    g_clear_object(&imagem);
    if (!bytes) return nullptr;
    GdkPixbufLoader* l = gdk_pixbuf_loader_new();
    gdk_pixbuf_loader_set_size(l, 48, 48);
    const bool escrito =
        gdk_pixbuf_loader_write(l, reinterpret_cast<const guchar*>(bytes->data()), bytes->size(), nullptr);
    if (gdk_pixbuf_loader_close(l, nullptr) && escrito)
      if (GdkPixbuf* px = gdk_pixbuf_loader_get_pixbuf(l)) imagem = GDK_PIXBUF(g_object_ref(px));
    g_object_unref(l);
    return imagem;
  }
};

gboolean desenharAvatar(GtkWidget* w, cairo_t* cr, gpointer d) {
  auto* a = static_cast<Avatar*>(d);
  const double lado = 48, raio = 24;
  const std::uint32_t cor = corDe(a->p->cor);
  cairo_arc(cr, raio, raio, raio, 0, 2 * M_PI);
  cairo_set_source_rgb(cr, ((cor >> 16) & 0xFF) / 255.0, ((cor >> 8) & 0xFF) / 255.0, (cor & 0xFF) / 255.0);
  cairo_fill_preserve(cr);
  if (a->p->temLogo()) {
    // A logo still loading, or one that did not load, leaves the colour alone.
    if (GdkPixbuf* img = a->imagemAtual()) {
      cairo_clip(cr);
      const double w2 = gdk_pixbuf_get_width(img), h2 = gdk_pixbuf_get_height(img);
      cairo_scale(cr, lado / w2, lado / h2);
      gdk_cairo_set_source_pixbuf(cr, img, 0, 0);
      cairo_paint(cr);
    }
    return FALSE;
  }
  // No logo: a white chat bubble.
  cairo_new_path(cr);
  cairo_set_source_rgb(cr, 1, 1, 1);
  gtk::retanguloArredondado(cr, 13, 14, 22, 16, 5);
  cairo_fill(cr);
  cairo_move_to(cr, 17, 29);
  cairo_line_to(cr, 16, 35);
  cairo_line_to(cr, 23, 29);
  cairo_close_path(cr);
  cairo_fill(cr);
  (void)w;
  return FALSE;
}

GtkWidget* linhaDoLogo(PaginaDoEditor* p) {
  GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
  gtk_widget_set_name(linha, "chat-site-logo-linha");
  GtkWidget* avatar = gtk_drawing_area_new();
  gtk_widget_set_name(avatar, "chat-site-logo-avatar");
  gtk_widget_set_size_request(avatar, 48, 48);
  gtk_widget_set_valign(avatar, GTK_ALIGN_CENTER);
  auto* a = new Avatar{p};
  g_object_set_data_full(G_OBJECT(avatar), "chat-site-avatar", a, +[](gpointer d) { delete static_cast<Avatar*>(d); });
  g_signal_connect(avatar, "draw", G_CALLBACK(desenharAvatar), a);
  p->e.aoAtualizar(avatar, [avatar] { gtk_widget_queue_draw(avatar); });
  gtk_box_pack_start(GTK_BOX(linha), avatar, FALSE, FALSE, 0);

  GtkWidget* rotulo = nullptr;
  GtkWidget* trocar = gtk_button_new();
  gtk_widget_set_name(trocar, "chat-site-logo");
  GtkWidget* dentro = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  gtk_box_pack_start(GTK_BOX(dentro), gtk_image_new_from_icon_name("image-x-generic-symbolic", GTK_ICON_SIZE_BUTTON),
                     FALSE, FALSE, 0);
  rotulo = gtk_label_new(nullptr);
  gtk_box_pack_start(GTK_BOX(dentro), rotulo, FALSE, FALSE, 0);
  gtk_container_add(GTK_CONTAINER(trocar), dentro);
  auto pintar = [p, trocar, rotulo] {
    const char* texto = t(p->temLogo() ? "Trocar logo" : "Escolher logo");
    gtk::definirTexto(rotulo, texto);
    atk_object_set_name(gtk_widget_get_accessible(trocar), texto);
  };
  pintar();
  p->e.aoAtualizar(trocar, pintar);
  gtk::aoClicar(trocar, [p] { escolherLogo(p->shared_from_this()); });
  gtk_box_pack_start(GTK_BOX(linha), trocar, FALSE, FALSE, 0);

  GtkWidget* tirar = gtk_button_new_with_label(t("Tirar"));
  gtk_widget_set_name(tirar, "chat-site-logo-tirar");
  gtk_button_set_relief(GTK_BUTTON(tirar), GTK_RELIEF_NONE);
  gtk::aoClicar(tirar, [p] {
    p->logoNova.reset();
    p->semLogo = true;
    p->e.atualizar();
  });
  gtk_box_pack_start(GTK_BOX(linha), condicional(p->e, tirar, [p] { return p->temLogo(); }), FALSE, FALSE, 0);
  return linha;
}

// The agents of the AI attendant, with "none" first; a stored agent that is
// not listed shows "none" while its id stays chosen.
GtkWidget* escolhaDoAgente(PaginaDoEditor* p) {
  GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 4);
  const std::string rotulo = t("Agente do Atendente IA");
  GtkWidget* r = nota(rotulo);
  gtk_box_pack_start(GTK_BOX(caixa), r, FALSE, FALSE, 0);
  GtkWidget* combo = gtk_combo_box_text_new();
  gtk_widget_set_name(combo, "chat-site-agente");
  atk_object_set_name(gtk_widget_get_accessible(combo), rotulo.c_str());
  gtk_box_pack_start(GTK_BOX(caixa), combo, FALSE, FALSE, 0);
  struct Estado {
    std::string assinatura = "\x01";
    std::vector<std::string> ids;
    bool pintando = false;
  };
  auto* s = new Estado;
  g_object_set_data_full(G_OBJECT(combo), "chat-site-agentes", s, +[](gpointer d) { delete static_cast<Estado*>(d); });
  auto pintar = [p, combo, s] {
    std::vector<std::pair<std::string, std::string>> entradas{{"", t("Nenhum: só pessoas respondem")}};
    for (const auto& a : AtendenteEstado::instance().agentes()) {
      const auto& j = a.json();
      auto texto = [&](const char* k) -> std::string {
        if (!j.is_object() || !j.contains(k) || j[k].is_null()) return {};
        return j[k].is_string() ? j[k].get<std::string>() : j[k].dump();
      };
      entradas.emplace_back(texto("id"), texto("nome"));
    }
    std::string assinatura;
    for (const auto& [id, nome] : entradas) assinatura += id + '\x1f' + nome + '\x1e';
    s->pintando = true;
    if (assinatura != s->assinatura) {
      s->assinatura = assinatura;
      s->ids.clear();
      gtk_combo_box_text_remove_all(GTK_COMBO_BOX_TEXT(combo));
      for (const auto& [id, nome] : entradas) {
        gtk_combo_box_text_append_text(GTK_COMBO_BOX_TEXT(combo), nome.c_str());
        s->ids.push_back(id);
      }
    }
    int ativo = 0;
    for (std::size_t i = 1; i < s->ids.size(); ++i)
      if (!p->agente.empty() && s->ids[i] == p->agente) ativo = static_cast<int>(i);
    gtk_combo_box_set_active(GTK_COMBO_BOX(combo), ativo);
    s->pintando = false;
  };
  pintar();
  p->e.aoAtualizar(combo, pintar);
  g_object_set_data(G_OBJECT(combo), "chat-site-pagina", p);
  g_signal_connect(combo, "changed", G_CALLBACK(+[](GtkComboBox* c, gpointer d) {
                     auto* s = static_cast<Estado*>(d);
                     if (s->pintando) return;
                     auto* p = static_cast<PaginaDoEditor*>(g_object_get_data(G_OBJECT(c), "chat-site-pagina"));
                     const int i = gtk_combo_box_get_active(c);
                     p->agente = i > 0 && i < static_cast<int>(s->ids.size()) ? s->ids[i] : std::string();
                     p->e.atualizar();
                   }),
                   s);
  return caixa;
}

GtkWidget* botaoSalvar(PaginaDoEditor* p) {
  GtkWidget* b = gtk_button_new();
  gtk_widget_set_name(b, "chat-site-salvar");
  gtk_style_context_add_class(gtk_widget_get_style_context(b), "suggested-action");
  atk_object_set_name(gtk_widget_get_accessible(b), t("Salvar"));
  GtkWidget* dentro = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  gtk_widget_set_halign(dentro, GTK_ALIGN_CENTER);
  GtkWidget* icone = gtk_image_new_from_icon_name("object-select-symbolic", GTK_ICON_SIZE_BUTTON);
  GtkWidget* giro = gtk_spinner_new();
  gtk_box_pack_start(GTK_BOX(dentro), icone, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(dentro), giro, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(dentro), gtk_label_new(t("Salvar")), FALSE, FALSE, 0);
  gtk_container_add(GTK_CONTAINER(b), dentro);
  gtk_widget_show_all(dentro);
  gtk_widget_set_no_show_all(icone, TRUE);
  gtk_widget_set_no_show_all(giro, TRUE);
  auto pintar = [p, b, icone, giro] {
    const bool s = p->e.salvando;
    gtk_widget_set_visible(icone, !s);
    gtk_widget_set_visible(giro, s);
    if (s) gtk_spinner_start(GTK_SPINNER(giro));
    else gtk_spinner_stop(GTK_SPINNER(giro));
    gtk_widget_set_sensitive(b, !s);
  };
  pintar();
  p->e.aoAtualizar(b, pintar);
  gtk::aoClicar(b, [p] { salvar(p->shared_from_this()); });
  return b;
}

void por(GtkWidget* lista, GtkWidget* w) { gtk_box_pack_start(GTK_BOX(lista), w, FALSE, FALSE, 0); }

} // namespace chat_do_site_editor_formulario_detalhe

GtkWidget* formularioDoEditor(const Pagina& dono) {
  using namespace chat_do_site_editor_formulario_detalhe;
  PaginaDoEditor* p = dono.get();
  EditorDoChatSite& e = p->e;
  GtkWidget* lista = gtk_box_new(GTK_ORIENTATION_VERTICAL, 10);
  g_object_set(lista, "margin", 16, nullptr);

  por(lista, secao(t("Aparência")));
  por(lista, linhaComLimite(p->nome, "Nome que aparece no topo", {}, "chat-site-nome"));
  aoMudarTexto(p->nome, p);
  por(lista, linhaComLimite(p->subtitulo, "Frase abaixo do nome (opcional)", "Respondemos em minutos",
                            "chat-site-subtitulo"));
  aoMudarTexto(p->subtitulo, p);
  por(lista, nota(t("Cor")));
  por(lista, paleta(p));
  por(lista, linhaComLimite(p->corPersonalizada, "Cor primária", "#635BFF", "site-aparencia-primaria"));
  g_signal_connect(p->corPersonalizada, "notify::text", G_CALLBACK(+[](GtkEntryBuffer* b, GParamSpec*, gpointer d) {
                     auto* p = static_cast<PaginaDoEditor*>(d);
                     const std::string texto = gtk_entry_buffer_get_text(b);
                     static const base::Regex hexa("^#[0-9a-fA-F]{6}$");
                     if (!p->e.aberto() || !hexa.testar(texto)) return;
                     std::string maiusculo = texto;
                     for (char& c : maiusculo) c = g_ascii_toupper(c);
                     if (maiusculo == p->cor) return;
                     p->cor = maiusculo;
                     p->e.atualizar();
                   }),
                   p);
  por(lista, linhaDoLogo(p));
  p->secaoDaAparencia = AparenciaDoChatSite(p->entradasDaAparencia());
  por(lista, expansao(e, "Personalizar botão e janela", p->secaoDaAparencia, "applications-graphics-symbolic",
                      "chat-site-aparencia"));

  por(lista, secao(t("Conversa")));
  por(lista, textoComLimite(p->saudacao, "Saudação", 2, 4, 500, "chat-site-saudacao"));
  aoMudarTexto(p->saudacao, p);
  por(lista, opcoesProntas(
                 e, t("Idioma da janela"), [p] { return p->idioma; },
                 {{"auto", t("O do navegador do visitante")},
                  {"pt", "Português"},
                  {"en", "English"},
                  {"es", "Español"},
                  {"ja", "日本語"}},
                 [p](const std::string& v) { p->idioma = v.empty() ? "auto" : v; }, "chat-site-idioma"));
  por(lista, interruptorDe(e, "Pedir o nome do visitante (opcional para ele)", &p->pedirNome, "chat-site-pedir-nome"));
  por(lista,
      interruptorDe(e, "Pedir o e-mail do visitante (opcional para ele)", &p->pedirEmail, "chat-site-pedir-email"));

  por(lista, secao(t("Quem responde")));
  por(lista, escolhaDoAgente(p));
  por(lista, condicional(e,
                         nota(t("Crie um agente em Mensagens › Atendente IA (informações do negócio, regras e o MCP "
                                "do seu servidor, se quiser) e volte aqui."),
                              "chat-site-dica-agente"),
                         [] { return AtendenteEstado::instance().agentes().empty(); }));
  GtkWidget* comAgente = gtk_box_new(GTK_ORIENTATION_VERTICAL, 8);
  GtkWidget* anonimo = nota(t("Quem escreve no site é anônimo: no agente deste chat, libere só ferramentas com o que "
                              "qualquer pessoa pode saber (catálogo, preço, horário). Nunca dados de outros clientes."),
                            "chat-site-aviso-anonimo");
  gtk_style_context_remove_class(gtk_widget_get_style_context(anonimo), "dim-label");
  estiloLocal(anonimo, "color: @error_color;");
  por(comAgente, anonimo);
  por(comAgente, segmentos(
                     e, "chat-site-modo", {{"sugerir", t("IA sugere")}, {"automatico", t("IA responde")}},
                     [p] { return modoMostrado(p->modo); }, [p](const std::string& v) { p->modo = v; }));
  GtkWidget* explicacao = nota("", "chat-site-modo-explicacao");
  auto explicar = [p, explicacao] {
    gtk::definirTexto(explicacao,
                      t(modoMostrado(p->modo) == "sugerir"
                            ? "A IA escreve um rascunho e uma pessoa da equipe envia."
                            : "A IA responde sozinha com as informações do agente e chama uma pessoa quando não sabe."));
  };
  explicar();
  e.aoAtualizar(explicacao, explicar);
  por(comAgente, explicacao);
  por(lista, condicional(e, comAgente, [p] { return !p->agente.empty(); }));

  por(lista, secao(t("Horário de atendimento")));
  por(lista, interruptorDe(e, "Avisar quando estiver fora do horário", &p->horario, "chat-site-horario"));
  GtkWidget* doHorario = gtk_box_new(GTK_ORIENTATION_VERTICAL, 8);
  por(doHorario, chipsDosDias(
                     e, "chat-site-dia", [p](int d) { return p->dias.count(d) > 0; },
                     [p](int d, bool sim) {
                       if (sim) p->dias.insert(d);
                       else p->dias.erase(d);
                     }));
  GtkWidget* horas = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
  gtk_box_set_homogeneous(GTK_BOX(horas), TRUE);
  gtk_box_pack_start(GTK_BOX(horas), campoDeTexto(p->inicio, "Abre", {}, "chat-site-abre"), TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(horas), campoDeTexto(p->fim, "Fecha", {}, "chat-site-fecha"), TRUE, TRUE, 0);
  por(doHorario, horas);
  por(doHorario, campoDeTexto(p->fuso, "Fuso horário", {}, "chat-site-fuso"));
  por(doHorario, textoComLimite(p->fora, "Mensagem fora do horário (opcional)", 2, 3, 500, "chat-site-fora"));
  por(lista, condicional(e, doHorario, [p] { return p->horario; }));

  por(lista, secao(t("Onde o chat abre")));
  por(lista, caixaDeTexto(p->dominios, "Domínios do seu site (um por linha)", 2, 5, "chat-site-dominios"));
  GtkWidget* explica = nota(t("Fora destes endereços o chat não abre. Use *. para incluir os subdomínios."));
  gtk_label_set_lines(GTK_LABEL(explica), 2);
  gtk_label_set_ellipsize(GTK_LABEL(explica), PANGO_ELLIPSIZE_END);
  por(lista, explica);
  por(lista, nota("minhaloja.com.br\n*.minhaloja.com.br", "chat-site-dominios-exemplo"));
  por(lista, camposAvancados(e));

  por(lista, secao(t("Privacidade")));
  por(lista, textoComLimite(p->aviso, "Aviso extra ao visitante (opcional)", 1, 3, 500, "chat-site-aviso"));
  GtkWidget* link =
      campoDeTexto(p->privacidade, "Link da sua política de privacidade (opcional)", "https://", "chat-site-privacidade");
  gtk_entry_set_input_purpose(GTK_ENTRY(ultimoFilho(link)), GTK_INPUT_PURPOSE_URL);
  por(lista, link);
  por(lista, interruptorDe(e, "Chat ligado no site", &p->ativo, "chat-site-ativo"));

  GtkWidget* erro = gtk_label_new(nullptr);
  gtk_widget_set_name(erro, "chat-site-erro");
  gtk_label_set_xalign(GTK_LABEL(erro), 0);
  gtk_label_set_line_wrap(GTK_LABEL(erro), TRUE);
  gtk_label_set_selectable(GTK_LABEL(erro), TRUE);
  estiloLocal(erro, "color: @error_color;");
  e.aoAtualizar(erro, [p, erro] { gtk::definirTexto(erro, p->erro.value_or("")); });
  por(lista, condicional(e, erro, [p] { return p->erro.has_value(); }));
  por(lista, botaoSalvar(p));

  GtkWidget* rolagem = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_widget_set_name(rolagem, "chat-site-editor-lista");
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(rolagem), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
  gtk_widget_set_vexpand(rolagem, TRUE);
  gtk_container_add(GTK_CONTAINER(rolagem), lista);
  return rolagem;
}

} // namespace zerezi::chat_do_site
