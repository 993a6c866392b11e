#pragma once
// A temporary application-support folder and an in-memory secret store.
#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include <glib.h>
#include <glib/gstdio.h>

#include <glib.h>

#include "base/tarefa.hpp"
#include "data/preferencias/cofre_seguro.hpp"
#include "data/preferencias/store.hpp"

namespace teste {

class PastaTemporaria {
public:
  PastaTemporaria() {
    gchar* p = g_dir_make_tmp("preferencias-XXXXXX", nullptr);
    caminho_ = p;
    g_free(p);
  }
  ~PastaTemporaria() {
    std::string cmd = "rm -rf '" + caminho_ + "'";
    (void)!system(cmd.c_str());
  }
  const std::string& caminho() const { return caminho_; }

private:
  std::string caminho_;
};

inline std::string lerArquivo(const std::string& caminho) {
  gchar* c = nullptr;
  gsize n = 0;
  if (!g_file_get_contents(caminho.c_str(), &c, &n, nullptr)) return {};
  std::string r(c, n);
  g_free(c);
  return r;
}

// Keeps secrets in a map; `indisponivel` makes every call fail as a missing
// keyring does.
class CofreNaMemoria : public zerezi::CofreSeguro {
public:
  struct Estado {
    std::map<std::string, std::string> segredos;
    bool indisponivel = false;
    // Runs inside every read, as another part of the program would while it waits.
    std::function<void()> aoLer;
    // Reads answer after this long on the loop, as a keyring does.
    std::chrono::milliseconds atraso{0};
    // When set, the secrets live in this file too (one "name<TAB>base64" a
    // line), so a process that is killed and started again finds them.
    std::string arquivo;
    void carregar() {
      std::string texto = lerArquivo(arquivo);
      for (std::size_t i = 0; i < texto.size();) {
        const std::size_t fim = std::min(texto.find('\n', i), texto.size()), tab = texto.find('\t', i);
        if (tab < fim) {
          gsize n = 0;
          guchar* v = g_base64_decode(texto.substr(tab + 1, fim - tab - 1).c_str(), &n);
          segredos[texto.substr(i, tab - i)] = std::string(reinterpret_cast<char*>(v), n);
          g_free(v);
        }
        i = fim + 1;
      }
    }
    void guardar() const {
      if (arquivo.empty()) return;
      std::string texto;
      for (const auto& [k, v] : segredos) {
        gchar* b = g_base64_encode(reinterpret_cast<const guchar*>(v.data()), v.size());
        texto += k + "\t" + b + "\n";
        g_free(b);
      }
      g_file_set_contents(arquivo.c_str(), texto.data(), static_cast<gssize>(texto.size()), nullptr);
    }
  };
  explicit CofreNaMemoria(std::shared_ptr<Estado> estado) : estado_(std::move(estado)) {}

  base::Tarefa<std::optional<std::string>> ler(std::string chave) override {
    falharSeIndisponivel();
    if (estado_->aoLer) estado_->aoLer();
    if (estado_->atraso.count() > 0) co_await base::esperar(estado_->atraso);
    auto it = estado_->segredos.find(chave);
    if (it == estado_->segredos.end()) co_return std::nullopt;
    co_return it->second;
  }
  base::Tarefa<void> gravar(std::string chave, std::string valor) override {
    falharSeIndisponivel();
    estado_->segredos[chave] = valor;
    estado_->guardar();
    co_return;
  }
  base::Tarefa<void> apagar(std::string chave) override {
    falharSeIndisponivel();
    estado_->segredos.erase(chave);
    estado_->guardar();
    co_return;
  }

private:
  void falharSeIndisponivel() {
    if (estado_->indisponivel) throw zerezi::ErroDoCofre("serviço de segredos ausente");
  }
  std::shared_ptr<Estado> estado_;
};

} // namespace teste
