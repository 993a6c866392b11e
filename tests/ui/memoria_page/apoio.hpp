#pragma once
// The memory page in a window over a real database, and the account's
// memories on the fake service: a list the routes read and change.
#include <gtk/gtk.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/estado/familias/sincronizacao_da_conta.hpp"
#include "data/registros/memoria.hpp"
#include "tests/ui/conta_extra/apoio.hpp"
#include "ui/memoria_page/memoria_page.hpp"

namespace teste {

// GET, POST, PATCH and DELETE of /zu/memories over `lista`; a status in
// `falhas` ("GET", "DELETE", …) refuses that method with an error object.
struct MemoriasDaConta {
  nlohmann::json lista = nlohmann::json::array();
  std::map<std::string, unsigned> falhas;
  int criadas = 0;

  void instalar(fakes::ServicoDeConta& s) {
    auto recusa = [this](const std::string& metodo) -> std::optional<fakes::RespostaDoServico> {
      auto it = falhas.find(metodo);
      if (it == falhas.end()) return std::nullopt;
      return fakes::RespostaDoServico{it->second, R"({"error":{"message":"Serviço fora do ar"}})"};
    };
    s.responder("GET", "/zu/memories", [this, recusa](const fakes::PedidoAoServico&) {
      if (auto r = recusa("GET")) return *r;
      return fakes::RespostaDoServico{200, nlohmann::json{{"data", lista}}.dump()};
    });
    s.responder("POST", "/zu/memories", [this, recusa](const fakes::PedidoAoServico& p) {
      if (auto r = recusa("POST")) return *r;
      auto m = nlohmann::json::parse(p.corpo);
      m["id"] = "srv-novo-" + std::to_string(++criadas);
      m["revisao"] = 1;
      lista.push_back(m);
      return fakes::RespostaDoServico{200, m.dump()};
    });
    s.responderPorPrefixo("PATCH", "/zu/memories/", [this, recusa](const fakes::PedidoAoServico& p) {
      if (auto r = recusa("PATCH")) return *r;
      const std::string id = p.caminho.substr(std::string("/zu/memories/").size());
      for (auto& m : lista)
        if (m["id"] == id) {
          m.update(nlohmann::json::parse(p.corpo));
          m["revisao"] = m.value("revisao", 0) + 1;
          return fakes::RespostaDoServico{200, m.dump()};
        }
      return fakes::RespostaDoServico{404, R"({"error":{"message":"nada"}})"};
    });
    s.responderPorPrefixo("DELETE", "/zu/memories/", [this, recusa](const fakes::PedidoAoServico& p) {
      if (auto r = recusa("DELETE")) return *r;
      const std::string id = p.caminho.substr(std::string("/zu/memories/").size());
      for (auto it = lista.begin(); it != lista.end(); ++it)
        if ((*it)["id"] == id) {
          lista.erase(it);
          break;
        }
      return fakes::RespostaDoServico{200, "{}"};
    });
  }
};

struct TelaDaMemoria : TelaDaConta {
  void SetUp() override {
    TelaDaConta::SetUp();
    gtk_window_resize(GTK_WINDOW(janela), 1000, 760);
    esperarAte([&] {
      int l = 0, a = 0;
      gtk_window_get_size(GTK_WINDOW(janela), &l, &a);
      return l == 1000;
    });
  }
  void TearDown() override {
    for (const char* nome : {"memoria-editor", "memoria-confirmar", "memoria-esquecer-tudo"})
      while (GtkWidget* j = janelaChamada(nome)) gtk_widget_destroy(j);
    pagina = nullptr;
    TelaDaConta::TearDown();
  }

  std::string conta() const { return zerezi::sincronizacaoDaConta(*estado).contaDasConversas(); }

  zerezi::Memoria gravar(const std::string& texto, std::int64_t quando, std::optional<std::string> remoto = {},
                         const std::string& sync = "local", bool automatica = true) {
    zerezi::Memoria m("m-" + std::to_string(quando), texto);
    m.conta = conta();
    m.remoteId = std::move(remoto);
    m.syncState = sync;
    m.automatica = automatica;
    m.origem = automatica ? "anotada na conversa" : std::string(zerezi::Memoria::kOrigemDigitada);
    m.createdAt = quando;
    m.updatedAt = quando;
    base::rodar(db->upsertMemoria(m));
    return m;
  }
  std::vector<zerezi::Memoria> noBanco() { return base::rodar(db->listMemorias(conta())); }
  static std::optional<zerezi::Memoria> comTexto(const std::vector<zerezi::Memoria>& lista, const std::string& texto) {
    for (const auto& m : lista)
      if (m.texto == texto) return m;
    return std::nullopt;
  }
  static bool temClasse(GtkWidget* w, const char* classe) {
    return gtk_style_context_has_class(gtk_widget_get_style_context(w), classe);
  }

  // The page, once its first reload is done.
  GtkWidget* abrir() {
    pagina = mostrar(zerezi::MemoriaPage(*estado, false));
    EXPECT_TRUE(esperarAte([&] { return !visivel("memoria-carregando") && gtk_widget_get_allocated_width(pagina) > 500; }));
    esvaziar();
    return pagina;
  }

  // The texts of the rows shown, in order.
  std::vector<std::string> linhas() const {
    std::vector<std::string> r;
    for (GtkWidget* x : todos(pagina, [](GtkWidget* x) { return GTK_IS_LIST_BOX_ROW(x) && gtk_widget_get_visible(x); }))
      r.push_back(textoDe(achar(x, "memoria-texto")));
    return r;
  }
  GtkWidget* linha(const std::string& id) const { return achar(pagina, "memoria:linha:" + id); }
  std::string resumo(const std::string& id) const { return textoDe(achar(linha(id), "memoria-resumo")); }

  // The dialog once it is on screen.
  static GtkWidget* dialogo(const char* nome) {
    GtkWidget* d = nullptr;
    esperarAte([&] {
      d = janelaChamada(nome);
      return d && gtk_widget_get_mapped(d);
    });
    return d;
  }
  // Types into the editor and presses a button ("confirmar" or "cancelar").
  static void responderAoEditor(const std::string& texto, const char* botao = "confirmar") {
    GtkWidget* d = dialogo("memoria-editor");
    ASSERT_NE(d, nullptr);
    GtkWidget* campo = achar(d, "dialogo-campo");
    gtk_text_buffer_set_text(gtk_text_view_get_buffer(GTK_TEXT_VIEW(campo)), texto.c_str(), -1);
    gtk_button_clicked(GTK_BUTTON(achar(d, std::string("dialogo-botao-") + botao)));
    esvaziar();
  }
  static void clicarNoDialogo(const char* nome, const std::string& botao) {
    GtkWidget* d = dialogo(nome);
    ASSERT_NE(d, nullptr) << nome;
    gtk_button_clicked(GTK_BUTTON(achar(d, botao)));
    esvaziar();
  }

  // A press, a pull of `dx` px along the row and a release, as a pointer does.
  void deslizar(GtkWidget* row, double dx) {
    GtkWidget* toque = achar(row, "memoria-toque");
    ASSERT_NE(toque, nullptr);
    // The event box's own input window, where the display sends the pointer.
    GdkWindow* janelaDoRow = nullptr;
    for (GList* f = gdk_window_peek_children(gtk_widget_get_window(toque)); f; f = f->next) {
      gpointer dono = nullptr;
      gdk_window_get_user_data(GDK_WINDOW(f->data), &dono);
      if (dono == toque) janelaDoRow = GDK_WINDOW(f->data);
    }
    ASSERT_NE(janelaDoRow, nullptr);
    GdkDevice* ponteiro = gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_display_get_default()));
    const double x0 = gtk_widget_get_allocated_width(toque) * 0.8, y = gtk_widget_get_allocated_height(toque) / 2.0;
    guint32 tempo = 1000;
    auto mandar = [&](GdkEventType tipo, double x) {
      GdkEvent* e = gdk_event_new(tipo);
      if (tipo == GDK_MOTION_NOTIFY) {
        e->motion.window = GDK_WINDOW(g_object_ref(janelaDoRow));
        e->motion.x = x;
        e->motion.y = y;
        e->motion.time = tempo;
        e->motion.state = GDK_BUTTON1_MASK;
      } else {
        e->button.window = GDK_WINDOW(g_object_ref(janelaDoRow));
        e->button.button = GDK_BUTTON_PRIMARY;
        e->button.x = x;
        e->button.y = y;
        e->button.time = tempo;
        e->button.state = tipo == GDK_BUTTON_RELEASE ? GDK_BUTTON1_MASK : 0;
      }
      e->any.send_event = TRUE;
      gdk_event_set_device(e, ponteiro);
      gtk_main_do_event(e);
      gdk_event_free(e);
      tempo += 16;
    };
    mandar(GDK_BUTTON_PRESS, x0);
    for (int i = 1; i <= 10; ++i) mandar(GDK_MOTION_NOTIFY, x0 + dx * i / 10.0);
    mandar(GDK_BUTTON_RELEASE, x0 + dx);
    esvaziar();
  }

  // With ZEREZI_CAPTURA_DA_PAGINA_DE_MEMORIA set, the window as a PNG there.
  void capturar() {
    const char* destino = g_getenv("ZEREZI_CAPTURA_DA_PAGINA_DE_MEMORIA");
    if (!destino) return;
    girar(std::chrono::milliseconds(300));
    GdkWindow* w = gtk_widget_get_window(janela);
    GdkPixbuf* p = gdk_pixbuf_get_from_window(w, 0, 0, gdk_window_get_width(w), gdk_window_get_height(w));
    ASSERT_NE(p, nullptr);
    gdk_pixbuf_savev(p, destino, "png", nullptr, nullptr, nullptr);
    g_object_unref(p);
  }

  GtkWidget* pagina = nullptr;
};

} // namespace teste
