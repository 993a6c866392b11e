#pragma once
// Pictures made by a real encoder, their content ids as GLib computes them,
// and a throw-away folder, for the room media tests.
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <glib.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "base/tarefa.hpp"
#include "core/contexto_conta_api/contexto_conta_api.hpp"
#include "equipe/chat_compartilhado.hpp"
#include "equipe/equipe_api.hpp"
#include "tests/fakes/servico_de_conta.hpp"

namespace teste_midias_da_sala {

// A `lado` x `lado` PNG of one colour, encoded by GdkPixbuf.
inline std::string pngDeVerdade(int lado = 4, guint32 cor = 0x3366ccff) {
  GdkPixbuf* p = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, lado, lado);
  gdk_pixbuf_fill(p, cor);
  gchar* dados = nullptr;
  gsize n = 0;
  gdk_pixbuf_save_to_buffer(p, &dados, &n, "png", nullptr, nullptr);
  std::string r(dados, n);
  g_free(dados);
  g_object_unref(p);
  return r;
}

inline std::string sha256(const std::string& bytes) {
  gchar* h = g_compute_checksum_for_data(G_CHECKSUM_SHA256, reinterpret_cast<const guchar*>(bytes.data()),
                                         bytes.size());
  std::string r(h);
  g_free(h);
  return r;
}

struct PastaTemporaria {
  std::string caminho;
  PastaTemporaria() {
    gchar* p = g_dir_make_tmp("midias-da-sala-XXXXXX", nullptr);
    caminho = p;
    g_free(p);
  }
  ~PastaTemporaria() {
    std::error_code ec;
    std::filesystem::remove_all(caminho, ec);
  }
  PastaTemporaria(const PastaTemporaria&) = delete;
  PastaTemporaria& operator=(const PastaTemporaria&) = delete;
};

// A signed-in account on the fake service as the room media reads see it:
// the shared-chat hooks (person, account provider, its key) and the team
// credential, undone when it goes. The test changes the fields at will.
struct ContaDaSala {
  fakes::ServicoDeConta& servico;
  std::string conta = "u1";
  std::string chave = "chave-1";
  std::optional<std::string> baseDoProvedor; // the service's own when none

  explicit ContaDaSala(fakes::ServicoDeConta& s) : servico(s) {
    zerezi::ContextoDaContaApi::definirLeitor([this] {
      if (conta.empty()) return zerezi::ContaEmUso{};
      return zerezi::ContaEmUso{servico.endereco(), conta, "conta-zerezi"};
    });
    zerezi::EquipeApi::usarChave([this](std::string) -> base::Tarefa<std::string> { co_return chave; });
    zerezi::EquipeApi::esquecer();
    using Provedor = zerezi::ChatCompartilhado::Ganchos::Provedor;
    zerezi::ChatCompartilhado::Ganchos g;
    g.pessoa = [this] { return std::pair<std::string, std::string>{conta, conta.empty() ? "" : "Ana"}; };
    g.provedorDaConta = [this]() -> std::optional<Provedor> {
      if (conta.empty()) return std::nullopt;
      return Provedor{"conta-zerezi", baseDoProvedor.value_or(servico.endereco()), "zu"};
    };
    g.chaveDe = [this](std::string) -> base::Tarefa<std::string> { co_return chave; };
    zerezi::ChatCompartilhado::instance().usar(std::move(g));
  }
  ~ContaDaSala() {
    zerezi::ChatCompartilhado::instance().usar({});
    zerezi::EquipeApi::esquecer();
    zerezi::EquipeApi::usarChave({});
    zerezi::ContextoDaContaApi::definirLeitor({});
  }
  ContaDaSala(const ContaDaSala&) = delete;
  ContaDaSala& operator=(const ContaDaSala&) = delete;
};

} // namespace teste_midias_da_sala
