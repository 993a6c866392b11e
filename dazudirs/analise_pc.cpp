#include "dazudirs/analise_pc.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <glib.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "base/texto.hpp"
#include "core/automacoes/automacoes.hpp"
#include "core/ferramentas/navegacao/integracao_navegador.hpp"
#include "core/registro_da_tarefa/tarefa.hpp"
#include "core/tarefas/tarefas.hpp"
#include "data/banco/db.hpp"
#include "data/preferencias/store.hpp"
#include "data/registros/conversation.hpp"
#include "dazudirs/registros.hpp"
#include "textos/idioma.hpp"

namespace zerezi {

namespace {

using Relogio = std::chrono::system_clock;

class ErroDaAnalisePc : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// Descriptors closed on every way out of the walk.
struct PastaAbertaDaAnalise {
  DIR* d = nullptr;
  ~PastaAbertaDaAnalise() {
    if (d) closedir(d);
  }
};

[[noreturn]] void falhaDaPastaDaAnalise(const std::string& caminho) {
  throw ErroDaAnalisePc("não consegui ler " + caminho + ": " + std::strerror(errno));
}

struct CaminhadaDaAnalise {
  std::optional<Relogio::time_point> desde;
  int entradas = 0;
  std::vector<std::string> linhas;

  bool cheia() const {
    return entradas >= AnaliseDoPc::kEntradasPorPasta || linhas.size() >= AnaliseDoPc::kLinhasPorPasta;
  }

  // `fd` is an open folder; it is owned (and closed) here.
  void andar(int fd, const std::string& caminho) {
    PastaAbertaDaAnalise pasta;
    pasta.d = fdopendir(fd);
    if (!pasta.d) {
      close(fd);
      falhaDaPastaDaAnalise(caminho);
    }
    while (!cheia()) {
      errno = 0;
      dirent* e = readdir(pasta.d);
      if (!e) {
        if (errno != 0) falhaDaPastaDaAnalise(caminho);
        return;
      }
      if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
      ++entradas;
      struct stat st {};
      // Links are seen as links: never followed, never opened.
      if (fstatat(dirfd(pasta.d), e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
      if (S_ISDIR(st.st_mode)) {
        const int filho = openat(dirfd(pasta.d), e->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        const std::string sub = caminho + "/" + e->d_name;
        if (filho < 0) falhaDaPastaDaAnalise(sub);
        andar(filho, sub);
        continue;
      }
      if (!S_ISREG(st.st_mode)) continue;
      const auto modificado = Relogio::time_point(std::chrono::duration_cast<Relogio::duration>(
          std::chrono::seconds(st.st_mtim.tv_sec) + std::chrono::nanoseconds(st.st_mtim.tv_nsec)));
      if (desde && modificado < *desde) continue;
      linhas.push_back(AnaliseDoPc::linhaDoArquivo(e->d_name, static_cast<std::int64_t>(st.st_size), modificado));
    }
  }
};

std::string textoDoHistorico(const nlohmann::json& v) {
  if (v.is_string()) return v.get<std::string>();
  if (v.is_null()) return {};
  return v.dump();
}

std::string contaNormalizadaDaAnalise(const std::string& conta) { return base::minusculas(base::aparar(conta)); }

} // namespace

std::string AnaliseDoPc::linhaDoArquivo(const std::string& nome, std::int64_t bytes, Relogio::time_point modificado) {
  // A leading dot names a hidden file, not an extension.
  const auto ponto = nome.rfind('.');
  const std::string extensao = ponto == std::string::npos || ponto == 0 ? std::string() : nome.substr(ponto);
  const std::time_t segundos = Relogio::to_time_t(modificado);
  std::tm local{};
  localtime_r(&segundos, &local);
  char quando[32];
  std::strftime(quando, sizeof quando, "%Y-%m-%dT%H:%M:%S", &local);
  return nome + " · " + extensao + " · " + std::to_string(bytes) + " bytes · " + quando;
}

std::vector<std::string> AnaliseDoPc::_listar(const std::string& pasta, std::optional<Relogio::time_point> desde) {
  const int fd = open(pasta.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return {};
    falhaDaPastaDaAnalise(pasta);
  }
  CaminhadaDaAnalise c{.desde = desde};
  c.andar(fd, pasta);
  return std::move(c.linhas);
}

base::Tarefa<std::string> AnaliseDoPc::pendentes(const Dazudir& dazudir) {
  std::vector<std::string> linhas;
  const std::string dono = fontes_.contaLocal ? fontes_.contaLocal() : std::string();
  std::vector<std::string> dasTarefas;
  const auto tarefas = fontes_.tarefas ? fontes_.tarefas() : std::vector<Tarefa>{};
  for (const Tarefa& tarefa : tarefas) {
    if (tarefa.estado != EstadoTarefa::falhou) continue;
    std::optional<std::string> daConversa;
    if (fontes_.donoDaConversa) {
      auto leitura = fontes_.donoDaConversa(tarefa.conversaId);
      daConversa = co_await std::move(leitura);
    }
    // Another account's tasks must not reach this companion.
    if ((fontes_.contaLocal ? fontes_.contaLocal() : std::string()) != dono)
      throw ErroDaAnalisePc("analysis_account_changed");
    if (daConversa && contaNormalizadaDaAnalise(*daConversa) == dono) dasTarefas.push_back(tarefa.titulo);
  }
  for (const Objetivo& o : dazudir.objetivos)
    if (!o.feito) linhas.push_back(o.texto);
  if (fontes_.automacoes)
    for (const Automacao& a : fontes_.automacoes()) {
      if (a.dazudirId != dazudir.id) continue;
      const std::string estado = base::minusculas(a.ultimoEstado);
      if (estado.find("falh") != std::string::npos || estado.find("erro") != std::string::npos)
        linhas.push_back(a.titulo);
    }
  for (const AtividadeDaDazudir& a : dazudir.atividade)
    if (a.estado == "erro") linhas.push_back(a.titulo);
  for (auto& titulo : dasTarefas) linhas.push_back(std::move(titulo));
  if (linhas.size() > kLinhasPendentes) linhas.resize(kLinhasPendentes);
  std::string bloco = std::string(t("Tarefas pendentes")) + ":\n";
  for (std::size_t i = 0; i < linhas.size(); ++i) bloco += (i ? "\n" : "") + linhas[i];
  co_return bloco;
}

base::Tarefa<std::string> AnaliseDoPc::coletar(EscopoDaAnalise escopo, Dazudir dazudir,
                                               std::vector<std::string> pastas) {
  std::vector<std::string> blocos;
  auto juntar = [](const std::vector<std::string>& linhas) {
    std::string r;
    for (std::size_t i = 0; i < linhas.size(); ++i) r += (i ? "\n" : "") + linhas[i];
    return r;
  };
  if (escopo.pastas) {
    auto trabalho = base::emTrabalhador([pastas] {
      std::vector<std::string> linhas;
      for (const auto& pasta : pastas) {
        if (linhas.size() >= kLinhasDasPastas) break;
        auto daPasta = _listar(pasta);
        const std::size_t faltam = kLinhasDasPastas - linhas.size();
        if (daPasta.size() > faltam) daPasta.resize(faltam);
        for (auto& l : daPasta) linhas.push_back(std::move(l));
      }
      return linhas;
    });
    const auto linhas = co_await std::move(trabalho);
    blocos.push_back(std::string(t("Pastas liberadas para a Dazudir")) + " (" + std::string(t("somente metadados")) +
                     ", " + std::string(t("máximo 300 arquivos")) + "):\n" + juntar(linhas));
  }
  if (escopo.downloads) {
    const auto pasta = fontes_.pastaDeDownloads ? fontes_.pastaDeDownloads() : std::nullopt;
    if (!pasta) throw ErroDaAnalisePc("downloads_unavailable");
    const auto desde = fontes_.agora() - std::chrono::seconds(604800);
    auto trabalho = base::emTrabalhador([p = *pasta, desde] { return _listar(p, desde); });
    const auto linhas = co_await std::move(trabalho);
    blocos.push_back(std::string(t("Downloads dos últimos 7 dias")) + " (" + std::string(t("somente metadados")) +
                     "):\n" + juntar(linhas));
  }
  if (escopo.tarefas) {
    auto bloco = pendentes(dazudir);
    blocos.push_back(co_await std::move(bloco));
  }
  if (escopo.email)
    blocos.push_back(
        std::string(t("Se houver Gmail conectado, procure nos últimos 14 dias e-mails sem resposta e promessas de "
                      "envio como “vou enviar” ou “segue em anexo” sem anexo. Peça autorização se precisar; "
                      "nenhum e-mail foi lido nesta coleta.")));
  if (escopo.navegador) {
    if (!fontes_.historico) throw ErroDaAnalisePc("history_unavailable");
    auto leitura = fontes_.historico(7);
    const nlohmann::json historico = co_await std::move(leitura);
    std::vector<std::string> linhas;
    if (historico.is_array())
      for (const auto& e : historico) {
        if (linhas.size() >= kLinhasDoHistorico) break;
        if (!e.is_object()) continue;
        linhas.push_back(textoDoHistorico(e.value("titulo", nlohmann::json())) + " · " +
                         textoDoHistorico(e.value("dominio", nlohmann::json())) + " · " +
                         textoDoHistorico(e.value("hora", nlohmann::json())));
      }
    blocos.push_back(std::string(t("Sites visitados (extensão do navegador)")) + ":\n" + juntar(linhas));
  }
  std::string texto = std::string(t("Análise do computador"));
  for (const auto& b : blocos) texto += "\n\n" + b;
  co_return texto;
}

FontesDaAnalise fontesDoProcesso(Store& store, Db& db) {
  FontesDaAnalise f;
  f.tarefas = [] { return Tarefas::instance().tudo(); };
  f.donoDaConversa = [&db](std::string conversaId) -> base::Tarefa<std::optional<std::string>> {
    auto leitura = db.getConversation(std::move(conversaId));
    auto conversa = co_await std::move(leitura);
    if (!conversa) co_return std::nullopt;
    co_return conversa->conta;
  };
  f.contaLocal = [&store] { return contaNormalizadaDaAnalise(store.contaLocal()); };
  f.automacoes = [] { return Automacoes::instance().itens(); };
  f.permiteHistorico = []() -> base::Tarefa<bool> {
    try {
      auto pergunta = IntegracaoNavegador::instance().permiteHistorico();
      co_return co_await std::move(pergunta);
    } catch (const std::exception&) {
      co_return false;
    }
  };
  f.historico = [](int dias) { return IntegracaoNavegador::instance().lerHistorico(dias); };
  f.pastaDeDownloads = []() -> std::optional<std::string> {
    const char* pasta = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD);
    if (!pasta || !*pasta) return std::nullopt;
    return std::string(pasta);
  };
  return f;
}

} // namespace zerezi
