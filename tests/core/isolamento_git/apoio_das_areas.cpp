#include "tests/core/isolamento_git/apoio_das_areas.hpp"

#include <glib.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "core/projetos/projetos.hpp"

namespace teste_areas {

std::string ler(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

void escrever(const fs::path& p, const std::string& conteudo) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary | std::ios::trunc) << conteudo;
}

int modoDe(const fs::path& p) {
  struct stat st {};
  ::stat(p.c_str(), &st);
  return static_cast<int>(st.st_mode & 0777);
}

std::string git(const fs::path& pasta, const std::string& args) {
  const std::string comando = "git -C '" + pasta.string() + "' " + args + " 2>/dev/null";
  std::string r;
  if (FILE* f = popen(comando.c_str(), "r")) {
    char buf[4096];
    for (std::size_t n; (n = fread(buf, 1, sizeof buf, f)) > 0;) r.append(buf, n);
    pclose(f);
  }
  return r;
}

void AreasTeste::SetUp() {
  teste::EstadoTeste::SetUp();
  gchar* r = g_dir_make_tmp("areas-XXXXXX", nullptr);
  base = fs::canonical(r);
  g_free(r);
  projeto = base / "projeto";
  areas = base / "areas";
  fs::create_directories(projeto);
  zerezi::Projetos::instance().usar(*store);
  auto p = zerezi::PortaoDeArquivos::padrao();
  p.exigir = [](std::string) -> base::Tarefa<void> { co_return; };
  p.ajuste = [] { return zerezi::PortaoDeArquivos::Ajuste::permitir; };
  p.dentroDaCerca = [](const std::string&) { return true; };
  p.naCercaDaDazudir = [] { return false; };
  p.escritaAutorizada = [](const std::string&, const std::optional<std::string>&) { return true; };
  zerezi::Projetos::instance().portao = p;
  registro.nome = "projeto";
  registro.caminho = projeto.string();
  registro.dono = zerezi::Projetos::esteAparelho();
}

void AreasTeste::TearDown() {
  zerezi::Projetos::instance().portao = zerezi::PortaoDeArquivos::padrao();
  std::error_code ec;
  fs::remove_all(base, ec);
  teste::EstadoTeste::TearDown();
}

void AreasTeste::criarPasta() {
  escrever(projeto / "a.txt", "alfa\n");
  escrever(projeto / "b.txt", "beta\n");
  escrever(projeto / "sub/c.txt", "gama\n");
  escrever(projeto / "node_modules/lib/x.js", "x\n");
  ::chmod((projeto / "a.txt").c_str(), 0644);
}

void AreasTeste::criarRepositorio() {
  criarPasta();
  git(projeto, "init -q -b principal");
  git(projeto, "config user.email pessoa@exemplo.com");
  git(projeto, "config user.name Pessoa");
  escrever(projeto / ".gitignore", "node_modules/\n");
  git(projeto, "add -A");
  git(projeto, "commit -q -m inicial");
}

std::string AreasTeste::estadoDaPessoa() {
  return git(projeto, "rev-parse HEAD") + git(projeto, "rev-parse --abbrev-ref HEAD") +
         git(projeto, "status --porcelain") + git(projeto, "stash list") + git(projeto, "ls-files -s") +
         git(projeto, "branch --list");
}

std::shared_ptr<zerezi::AreaIsoladaDeTarefa> AreasTeste::preparar(const std::string& idDaTarefa) {
  return base::rodar(zerezi::IsolamentoGit::preparar(registro, idDaTarefa, false, 15, false, areas.string()));
}

} // namespace teste_areas
