#include "core/previa/navegadores_instalados.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <initializer_list>

namespace zerezi::navegadores_instalados {
namespace {

struct NavegadorConhecido {
  const char* id;
  const char* nome;
  std::initializer_list<const char*> comandos;
};

const NavegadorConhecido kNavegadoresConhecidos[] = {
    {"chrome", "Google Chrome", {"google-chrome", "google-chrome-stable"}},
    {"edge", "Microsoft Edge", {"microsoft-edge", "microsoft-edge-stable"}},
    {"firefox", "Mozilla Firefox", {"firefox"}},
    {"brave", "Brave", {"brave-browser", "brave"}},
    {"chromium", "Chromium", {"chromium", "chromium-browser"}},
    {"opera", "Opera", {"opera"}},
    {"vivaldi", "Vivaldi", {"vivaldi", "vivaldi-stable"}},
    {"safari", "Safari", {}},
};

std::vector<std::string> instaladosPastasDeBusca(const Ambiente& ambiente) {
  std::vector<std::string> pastas;
  auto acrescentar = [&pastas](std::string p) {
    if (std::find(pastas.begin(), pastas.end(), p) == pastas.end()) pastas.push_back(std::move(p));
  };
  if (auto it = ambiente.find("PATH"); it != ambiente.end()) {
    const std::string& path = it->second;
    for (std::size_t i = 0; i <= path.size();) {
      const std::size_t fim = std::min(path.find(':', i), path.size());
      std::string parte = path.substr(i, fim - i);
      if (parte.starts_with("/")) acrescentar(std::move(parte));
      i = fim + 1;
    }
  }
  for (const char* p : {"/usr/bin", "/usr/local/bin", "/snap/bin"}) acrescentar(p);
  return pastas;
}

std::string instaladosJuntar(const std::string& pasta, const char* nome) {
  return pasta.ends_with("/") ? pasta + nome : pasta + "/" + nome;
}

} // namespace

std::vector<NavegadorInstalado> navegadoresNoDesktop(const Ambiente& ambiente,
                                                     const std::function<bool(const std::string&)>& executavel) {
  const auto pastas = instaladosPastasDeBusca(ambiente);
  std::vector<NavegadorInstalado> achados;
  for (const auto& n : kNavegadoresConhecidos) {
    bool achou = false;
    for (const auto& pasta : pastas) {
      for (const char* comando : n.comandos) {
        const std::string caminho = instaladosJuntar(pasta, comando);
        if (!executavel(caminho)) continue;
        achados.push_back({n.id, n.nome, caminho});
        achou = true;
        break;
      }
      if (achou) break;
    }
  }
  return achados;
}

std::vector<NavegadorInstalado> detectarNavegadoresDesktop() {
  Ambiente ambiente;
  if (const char* path = std::getenv("PATH")) ambiente["PATH"] = path;
  return navegadoresNoDesktop(ambiente, [](const std::string& caminho) {
    struct stat s {};
    return ::stat(caminho.c_str(), &s) == 0 && S_ISREG(s.st_mode) && (s.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH));
  });
}

} // namespace zerezi::navegadores_instalados
