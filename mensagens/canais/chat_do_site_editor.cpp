#include "mensagens/canais/chat_do_site_editor.hpp"

#include <gtk/gtk.h>

#include <nlohmann/json.hpp>

#include "app/janela/navegador.hpp"
#include "mensagens/atendente/atendente_estado.hpp"
#include "mensagens/canais/chat_do_site_editor_privado.hpp"
#include "textos/idioma.hpp"
#include "ui/pecas/cabecalho_da_conta_extra.hpp"
#include "ui/tela_no_layout/tela_no_layout.hpp"
#include "ui/vista/ajudas_gtk.hpp"
#include "ui/vista/estilo_local.hpp"

namespace zerezi {

namespace chat_do_site {

namespace chat_do_site_editor_detalhe {

// Wide enough for the form beside the live preview.
constexpr int kLarguraLadoALado = 1000;

GtkEntryBuffer* bufferDeLinha(const std::string& texto, int maximo = -1) {
  GtkEntryBuffer* b = gtk_entry_buffer_new(texto.c_str(), -1);
  if (maximo > 0) gtk_entry_buffer_set_max_length(b, maximo);
  return b;
}

GtkTextBuffer* bufferDeTexto(const std::string& texto) {
  GtkTextBuffer* b = gtk_text_buffer_new(nullptr);
  definirTexto(b, texto);
  return b;
}

struct Montagem {
  GtkWidget* pilha = nullptr;
  GtkWidget* ladoForm = nullptr;
  GtkWidget* ladoPrevia = nullptr;
  GtkWidget* abaForm = nullptr;
  GtkWidget* abaPrevia = nullptr;
};

void aplicarLayout(PaginaDoEditor& p, bool largo) {
  if (p.largo == largo) return;
  p.largo = largo;
  auto* m = static_cast<Montagem*>(g_object_get_data(G_OBJECT(p.corpo), "chat-site-montagem"));
  gtk::mudarDeLugar(p.formulario, largo ? m->ladoForm : m->abaForm);
  gtk::mudarDeLugar(p.painelDaPrevia, largo ? m->ladoPrevia : m->abaPrevia);
  gtk_widget_show_all(m->pilha);
  gtk_stack_set_visible_child_name(GTK_STACK(m->pilha), largo ? "lado-a-lado" : "abas");
  // The appearance section carries its own preview only where the live one is a tab away.
  if (p.secaoDaAparencia) atualizarAparenciaDoChatSite(p.secaoDaAparencia, p.entradasDaAparencia());
}

int larguraDaJanelaDe(GtkWidget* w) {
  GtkWidget* topo = gtk_widget_get_toplevel(w);
  if (GTK_IS_WINDOW(topo)) {
    int largura = 0;
    gtk_window_get_size(GTK_WINDOW(topo), &largura, nullptr);
    return largura;
  }
  Navegador* n = Navegador::raiz();
  if (n && n->janela()) {
    int largura = 0;
    gtk_window_get_size(n->janela(), &largura, nullptr);
    return largura;
  }
  return kLarguraLadoALado;
}

GtkWidget* montarCorpo() {
  auto* m = new Montagem;
  m->pilha = gtk_stack_new();
  gtk_stack_set_hhomogeneous(GTK_STACK(m->pilha), FALSE);
  gtk_stack_set_vhomogeneous(GTK_STACK(m->pilha), FALSE);

  GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
  gtk_widget_set_name(linha, "chat-site-editor-lado-a-lado");
  m->ladoForm = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_set_size_request(m->ladoForm, 560, -1);
  gtk_box_pack_start(GTK_BOX(linha), m->ladoForm, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(linha), gtk_separator_new(GTK_ORIENTATION_VERTICAL), FALSE, FALSE, 0);
  m->ladoPrevia = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_box_pack_start(GTK_BOX(linha), m->ladoPrevia, TRUE, TRUE, 0);
  gtk_stack_add_named(GTK_STACK(m->pilha), linha, "lado-a-lado");

  GtkWidget* abas = gtk_notebook_new();
  gtk_widget_set_name(abas, "chat-site-editor-abas");
  m->abaForm = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  m->abaPrevia = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  for (auto [caixa, texto, nome] : {std::tuple{m->abaForm, "Editar", "chat-site-aba-editar"},
                                    std::tuple{m->abaPrevia, "Prévia", "chat-site-aba-previa"}}) {
    GtkWidget* rot = gtk_label_new(t(texto));
    gtk_widget_set_name(rot, nome);
    gtk_notebook_append_page(GTK_NOTEBOOK(abas), caixa, rot);
  }
  gtk_stack_add_named(GTK_STACK(m->pilha), abas, "abas");

  g_object_set_data_full(G_OBJECT(m->pilha), "chat-site-montagem", m,
                         +[](gpointer d) { delete static_cast<Montagem*>(d); });
  return m->pilha;
}

void aoMudarDeTamanho(GtkWidget* raiz, GdkRectangle*, gpointer) {
  // Moving the form inside an allocation would lay out twice; the next idle does it.
  if (g_object_get_data(G_OBJECT(raiz), "chat-site-layout-pendente")) return;
  g_object_set_data(G_OBJECT(raiz), "chat-site-layout-pendente", GINT_TO_POINTER(1));
  g_object_ref(raiz);
  g_idle_add(
      +[](gpointer d) -> gboolean {
        auto* raiz = static_cast<GtkWidget*>(d);
        g_object_set_data(G_OBJECT(raiz), "chat-site-layout-pendente", nullptr);
        auto* p = static_cast<Pagina*>(g_object_get_data(G_OBJECT(raiz), "chat-site-editor"));
        if (p && (*p)->e.aberto())
          aplicarLayout(**p, gtk_widget_get_allocated_width(raiz) >= kLarguraLadoALado);
        g_object_unref(raiz);
        return G_SOURCE_REMOVE;
      },
      raiz);
}

GtkWidget* construirPagina(const Pagina& p) {
  GtkWidget* raiz = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_set_name(raiz, "chat-site-editor");
  p->e.raiz = raiz;
  g_object_set_data_full(G_OBJECT(raiz), "chat-site-editor", new Pagina(p),
                         +[](gpointer d) { delete static_cast<Pagina*>(d); });

  GtkWidget* barra = conta_extra::cabecalho(t(p->chat ? "Editar chat do site" : "Novo chat do site"), false);
  g_object_set(barra, "margin", 8, nullptr);
  if (p->chat) {
    GtkWidget* apagarBotao = gtk::botaoDeIcone("user-trash-symbolic", "chat-site-apagar", t("Apagar"));
    estiloLocal(apagarBotao, "color: @error_color;");
    PaginaDoEditor* pp = p.get();
    gtk::aoClicar(apagarBotao, [pp] { apagar(pp->shared_from_this()); });
    p->e.aoAtualizar(apagarBotao, [pp, apagarBotao] { gtk_widget_set_sensitive(apagarBotao, !pp->e.salvando); });
    gtk_box_pack_end(GTK_BOX(barra), apagarBotao, FALSE, FALSE, 0);
  }
  gtk_box_pack_start(GTK_BOX(raiz), barra, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(raiz), gtk_separator_new(GTK_ORIENTATION_HORIZONTAL), FALSE, FALSE, 0);

  p->formulario = g_object_ref_sink(formularioDoEditor(p));
  p->painelDaPrevia = g_object_ref_sink(previaAoVivo(p));
  p->corpo = montarCorpo();
  gtk_box_pack_start(GTK_BOX(raiz), p->corpo, TRUE, TRUE, 0);
  aplicarLayout(*p, larguraDaJanelaDe(raiz) >= kLarguraLadoALado);
  g_signal_connect(raiz, "size-allocate", G_CALLBACK(aoMudarDeTamanho), nullptr);

  PaginaDoEditor* pp = p.get();
  p->e.aoMudar = [pp] {
    if (!pp->e.aberto()) return;
    if (pp->previa) atualizarPreviaDoChatSite(pp->previa, pp->entradasDaPrevia());
    if (pp->secaoDaAparencia) atualizarAparenciaDoChatSite(pp->secaoDaAparencia, pp->entradasDaAparencia());
  };

  auto& atendente = AtendenteEstado::instance();
  p->ouvinteDoAtendente = atendente.adicionarOuvinte([pp] {
    if (pp->e.aberto()) pp->e.atualizar();
  });
  if (!atendente.carregado()) base::disparar(atendente.carregar(), "carregar os agentes do atendente");

  g_signal_connect(raiz, "destroy", G_CALLBACK(+[](GtkWidget* w, gpointer) {
                     auto* dono = static_cast<Pagina*>(g_object_get_data(G_OBJECT(w), "chat-site-editor"));
                     if (!dono) return;
                     PaginaDoEditor& p = **dono;
                     if (!p.e.aberto()) return;
                     p.e.raiz = nullptr;
                     p.e.aoMudar = nullptr;
                     AtendenteEstado::instance().removerOuvinte(p.ouvinteDoAtendente);
                     g_clear_object(&p.formulario);
                     g_clear_object(&p.painelDaPrevia);
                     p.fechou.disparar();
                   }),
                   nullptr);
  if (p->chat) carregarLogoGuardada(p);
  gtk_widget_show_all(raiz);
  p->e.atualizar();
  return raiz;
}

} // namespace chat_do_site_editor_detalhe

PaginaDoEditor::PaginaDoEditor(std::optional<nlohmann::json> registro)
    : chat(std::move(registro)), sessao(MensagensApi::capturarSessao()) {
  using namespace chat_do_site_editor_detalhe;
  const nlohmann::json* r = chat ? &*chat : nullptr;
  e.avancado = configuracaoAvancadaDoSite(r);
  const ValoresDoChatSite v = valoresIniciaisDoChatSite(r, e.avancado);
  if (chat && chat->is_object())
    if (auto it = chat->find("id"); it != chat->end() && !it->is_null())
      e.id = it->is_string() ? it->get<std::string>() : it->dump();
  nome = bufferDeLinha(v.nome, 60);
  subtitulo = bufferDeLinha(v.subtitulo, 80);
  corPersonalizada = bufferDeLinha(v.cor, 7);
  inicio = bufferDeLinha(v.inicio);
  fim = bufferDeLinha(v.fim);
  fuso = bufferDeLinha(v.fuso);
  privacidade = bufferDeLinha(v.privacidade);
  saudacao = bufferDeTexto(v.saudacao);
  fora = bufferDeTexto(v.foraDoHorario);
  dominios = bufferDeTexto(v.dominios);
  aviso = bufferDeTexto(v.aviso);
  gtk_entry_buffer_set_text(e.silencioInicio, v.silencioInicio.c_str(), -1);
  gtk_entry_buffer_set_text(e.silencioFim, v.silencioFim.c_str(), -1);
  definirTexto(e.consentimento, v.consentimento);
  definirTexto(e.paginasPermitidas, v.paginasPermitidas);
  definirTexto(e.paginasBloqueadas, v.paginasBloqueadas);
  cor = v.cor;
  posicao = v.posicao;
  aparencia = v.aparencia;
  idioma = v.idioma;
  modo = v.modo;
  agente = v.agente;
  pedirNome = v.pedirNome;
  pedirEmail = v.pedirEmail;
  ativo = v.ativo;
  horario = v.horario;
  dias = v.dias;
  const std::string& interface = Idioma::atual();
  previaIdioma = interface == "en" || interface == "es" || interface == "ja" ? interface : "pt";
}

PaginaDoEditor::~PaginaDoEditor() {
  // A field may hold its buffer a little longer; nothing of it may call back here.
  for (auto* b : {nome, subtitulo, corPersonalizada, inicio, fim, fuso, privacidade}) {
    g_signal_handlers_disconnect_matched(b, G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr, this);
    g_object_unref(b);
  }
  for (auto* b : {saudacao, fora, dominios, aviso}) {
    g_signal_handlers_disconnect_matched(b, G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr, this);
    g_object_unref(b);
  }
  if (previa) g_object_remove_weak_pointer(G_OBJECT(previa), reinterpret_cast<gpointer*>(&previa));
  g_clear_object(&formulario);
  g_clear_object(&painelDaPrevia);
}

std::string PaginaDoEditor::s(const char* chave) const {
  if (!chat || !chat->is_object()) return {};
  auto it = chat->find(chave);
  if (it == chat->end() || it->is_null()) return {};
  return it->is_string() ? it->get<std::string>() : it->dump();
}

bool PaginaDoEditor::temLogo() const {
  if (logoNova) return true;
  const bool guardado = chat && chat->is_object() && chat->value("logo", nlohmann::json()) == true;
  return guardado && !semLogo;
}

std::shared_ptr<const std::string> PaginaDoEditor::imagemDoLogo() const {
  if (logoNova) return logoNova;
  if (temLogo() && !s("logo_url").empty()) return logoGuardada;
  return nullptr;
}

ValoresDoChatSite PaginaDoEditor::valores() const {
  ValoresDoChatSite v;
  v.nome = textoDe(nome);
  v.subtitulo = textoDe(subtitulo);
  v.cor = cor;
  v.posicao = posicao;
  v.aparencia = aparencia;
  v.saudacao = textoDe(saudacao);
  v.foraDoHorario = textoDe(fora);
  v.horario = horario;
  v.dias = dias;
  v.inicio = textoDe(inicio);
  v.fim = textoDe(fim);
  v.fuso = textoDe(fuso);
  v.idioma = idioma;
  v.dominios = textoDe(dominios);
  v.pedirNome = pedirNome;
  v.pedirEmail = pedirEmail;
  v.aviso = textoDe(aviso);
  v.privacidade = textoDe(privacidade);
  v.ativo = ativo;
  v.modo = modo;
  v.agente = agente;
  v.silencioInicio = textoDe(e.silencioInicio);
  v.silencioFim = textoDe(e.silencioFim);
  v.consentimento = textoDe(e.consentimento);
  v.paginasPermitidas = textoDe(e.paginasPermitidas);
  v.paginasBloqueadas = textoDe(e.paginasBloqueadas);
  return v;
}

std::string PaginaDoEditor::idiomaDaPrevia() const { return idioma == "auto" ? previaIdioma : idioma; }

namespace chat_do_site_editor_detalhe {
// What the preview and the appearance section both show of the form.
template <typename Entradas>
void preencherAparencia(const PaginaDoEditor& p, Entradas& r) {
  r.aparencia = p.aparencia;
  r.cor = p.cor;
  r.posicao = p.posicao;
  r.nome = textoDe(p.nome);
  r.saudacao = textoDe(p.saudacao);
  r.logoPng = p.imagemDoLogo();
}
} // namespace chat_do_site_editor_detalhe

EntradasDaPrevia PaginaDoEditor::entradasDaPrevia() const {
  EntradasDaPrevia r;
  chat_do_site_editor_detalhe::preencherAparencia(*this, r);
  r.subtitulo = textoDe(subtitulo);
  r.celular = previaCelular;
  r.temaDaPrevia = previaTema;
  r.idioma = idiomaDaPrevia();
  const auto& prechat = e.avancado.contains("prechat") ? e.avancado["prechat"] : nlohmann::ordered_json::object();
  r.prechat = nlohmann::json::parse(prechat.dump());
  r.altura = previaCelular ? 600 : 500;
  r.abertaNoInicio = true;
  return r;
}

EntradasDaAparencia PaginaDoEditor::entradasDaAparencia() {
  EntradasDaAparencia r;
  chat_do_site_editor_detalhe::preencherAparencia(*this, r);
  r.mostrarPrevia = largo.has_value() && !*largo;
  r.aoMudar = [this](nlohmann::ordered_json nova) {
    aparencia = std::move(nova);
    e.atualizar();
  };
  r.aoMudarPosicao = [this](std::string nova) {
    posicao = std::move(nova);
    e.atualizar();
  };
  return r;
}

std::string reduzirLogo(const std::string& bytes) {
  GdkPixbufLoader* leitor = gdk_pixbuf_loader_new();
  const bool escrito =
      gdk_pixbuf_loader_write(leitor, reinterpret_cast<const guchar*>(bytes.data()), bytes.size(), nullptr);
  // Closed in every case, so the loader does not complain when it goes.
  const bool lido = gdk_pixbuf_loader_close(leitor, nullptr) && escrito;
  GdkPixbuf* original = lido ? gdk_pixbuf_loader_get_pixbuf(leitor) : nullptr;
  std::string r = bytes;
  if (original && gdk_pixbuf_get_width(original) > 0 && gdk_pixbuf_get_height(original) > 0) {
    if (GdkPixbuf* reduzida = gdk_pixbuf_scale_simple(original, 256, 256, GDK_INTERP_BILINEAR)) {
      gchar* png = nullptr;
      gsize tamanho = 0;
      if (gdk_pixbuf_save_to_buffer(reduzida, &png, &tamanho, "png", nullptr, nullptr) && png && tamanho > 0)
        r.assign(png, tamanho);
      g_free(png);
      g_object_unref(reduzida);
    }
  }
  g_object_unref(leitor);
  return r;
}

} // namespace chat_do_site

base::Tarefa<std::optional<nlohmann::json>> abrirEditorDoChatDoSite(GtkWidget* contexto,
                                                                    std::optional<nlohmann::json> chat) {
  using namespace chat_do_site;
  Navegador* n = contexto ? navegadorDe(contexto) : Navegador::raiz();
  if (!n) co_return std::nullopt;
  auto p = std::make_shared<PaginaDoEditor>(std::move(chat));
  n->empilhar(chat_do_site_editor_detalhe::construirPagina(p));
  co_await p->fechou.esperar();
  co_return p->resultado;
}

} // namespace zerezi
