// Installing a verified package: a system package goes to the desktop's
// installer; a portable folder is swapped for the new one and this process
// hands over to a script that relaunches the new executable.
#include <glib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>

#include <nlohmann/json.hpp>

#include "app/desktop/atualizacao_linux.hpp"
#include "app/desktop/bandeja.hpp"
#include "app/desktop/janelas_flutuantes.hpp"
#include "app/desktop/updater.hpp"
#include "base/com_prazo.hpp"
#include "data/log_local.hpp"
#include "plataforma/pastas_padrao.hpp"
#include "textos/idioma.hpp"
#include "textos/tabelas.hpp"

namespace zerezi {

namespace fs = std::filesystem;

namespace textos {
namespace textos_instalacao_linux {
constexpr Traducao kLinhas[] = {
    {"não consegui trocar os arquivos: ", "could not swap the files: ", "no pude cambiar los archivos: ",
     "ファイルを入れ替えられませんでした: "},
    {"não consegui descompactar a atualização: ", "could not unpack the update: ",
     "no pude descomprimir la actualización: ", "アップデートを展開できませんでした: "},
    {"o pacote baixado não tem o programa {nome} dentro", "the downloaded package does not contain the program {nome}",
     "el paquete descargado no contiene el programa {nome}",
     "ダウンロードしたパッケージにプログラム {nome} がありません"},
    {"a atualização traz um caminho fora da pasta dela: ", "the update holds a path outside its folder: ",
     "la actualización trae una ruta fuera de su carpeta: ", "アップデートにフォルダー外のパスがあります: "},
    {"o pacote baixado não foi conferido; toque em Tentar de novo para baixá-lo outra vez",
     "the downloaded package was not checked; tap Try again to download it again",
     "el paquete descargado no se comprobó; toca Intentar de nuevo para descargarlo otra vez",
     "ダウンロードしたパッケージは確認されていません。「再試行」をタップしてもう一度ダウンロードしてください"},
    {"a atualização foi aplicada; feche e abra o Zerezi para entrar na versão nova",
     "the update was applied; close and reopen Zerezi to start the new version",
     "la actualización se aplicó; cierra y abre Zerezi para entrar en la versión nueva",
     "アップデートを適用しました。新しいバージョンを使うには Zerezi を閉じて開き直してください"},
};
RegistroDeTabela registro(kLinhas);
} // namespace textos_instalacao_linux
} // namespace textos

namespace instalacao_linux_detalhe {

constexpr const char* kMarcaDaTroca = "troca-tentada.txt";

// The relaunch script must outlive this process and whatever signal reaches
// its group, so it gets a session of its own.
void sessaoPropria(gpointer) { ::setsid(); }

bool lancarDesanexado(const std::string& programa, const std::vector<std::string>& argumentos, GError** falha) {
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(programa.c_str()));
  for (const auto& a : argumentos) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  // The new version, and whatever opens a package, trust what their own build
  // holds: an update host chosen through this process's environment stays here.
  gchar** ambiente = g_get_environ();
  for (const auto& nome : AncorasDaAtualizacao::variaveisDoAmbiente())
    ambiente = g_environ_unsetenv(ambiente, nome.c_str());
  // Without G_SPAWN_DO_NOT_REAP_CHILD GLib forks twice: the child is nobody's
  // to wait for and lives on after this process.
  const bool ok = g_spawn_async(nullptr, argv.data(), ambiente,
                                GSpawnFlags(G_SPAWN_SEARCH_PATH | G_SPAWN_STDOUT_TO_DEV_NULL |
                                            G_SPAWN_STDERR_TO_DEV_NULL | G_SPAWN_STDIN_FROM_DEV_NULL),
                                sessaoPropria, nullptr, nullptr, falha);
  g_strfreev(ambiente);
  return ok;
}

std::string textoDoGError(GError* falha) {
  std::string r = falha && falha->message ? falha->message : "";
  if (falha) g_error_free(falha);
  return r;
}

base::Tarefa<bool> ateOFim(std::function<base::Tarefa<void>()> passo) {
  auto t = passo();
  co_await std::move(t);
  co_return true;
}

} // namespace instalacao_linux_detalhe

namespace troca_il = instalacao_linux_detalhe;

ModoInstalacaoLinux Updater::modoLinux() {
  // An executable that cannot be read is never swapped: the system's installer handles it.
  static const ModoInstalacaoLinux modo = [] {
    const std::string exe = executavelEmExecucao();
    return exe.empty() ? ModoInstalacaoLinux::pacoteDeb : detectarModoInstalacaoLinux(exe);
  }();
  return modo;
}

base::Tarefa<void> Updater::_instalarLinux(std::string arquivo) {
  if (modoLinux() == ModoInstalacaoLinux::pacoteDeb || extensaoDoPacoteLinux(arquivo) == "deb") {
    auto deb = _abrirDebNoSistema(arquivo);
    co_await std::move(deb);
    co_return;
  }

  const std::int64_t versao = info ? info->versionCode : 0;
  std::string executavel;
  CaminhosDaTrocaLinux caminhos;
  std::optional<std::string> falhou;
  try {
    executavel = fs::read_symlink("/proc/self/exe").string();
    caminhos = caminhosDaTrocaLinux(executavel, versao);
    auto extracao = extrairPacotePortatil(caminhos.nova, fs::path(executavel).filename().string(), arquivo);
    const std::string extraida = co_await std::move(extracao);
    try {
      const std::string pasta = plataforma::pastaDeSuporteDoAplicativo();
      if (!pasta.empty()) {
        fs::create_directories(pasta);
        std::ofstream(fs::path(pasta) / troca_il::kMarcaDaTroca, std::ios::trunc) << versao;
      }
    } catch (...) {
      // Without the marker the next start simply cannot tell a failed swap.
    }
    trocarPastasLinux(caminhos.antiga, caminhos.atual, extraida);
    if (fs::exists(fs::symlink_status(caminhos.nova))) fs::remove_all(caminhos.nova);
    LogLocal::instance().registrar("atualizacao_linux_trocada", {{"versao", versao}, {"pasta", caminhos.atual}});
  } catch (const std::exception& e) {
    falhou = textoDaFalhaDeArquivo(e);
  }
  if (falhou) {
    std::error_code semErro;
    if (!caminhos.nova.empty()) fs::remove_all(caminhos.nova, semErro);
    erro = t("não consegui trocar os arquivos: ") + *falhou;
    fase = UpdateFase::erro;
    notificar();
    co_return;
  }

  GError* falha = nullptr;
  if (!troca_il::lancarDesanexado(kProgramaDoRelancamento,
                                  argumentosDoRelancamentoLinux(executavel, caminhos.antiga, ::getpid()), &falha)) {
    LogLocal::instance().registrar("atualizacao_linux_sem_relancar", {{"erro", troca_il::textoDoGError(falha)}},
                                   NivelDoLog::erro);
    erro = t("a atualização foi aplicada; feche e abra o Zerezi para entrar na versão nova");
    fase = UpdateFase::erro;
    notificar();
    co_return;
  }

  // The new version is in place and the script waits for this process: from
  // here on nothing may keep it from ending.
  try {
    auto janelas = JanelasFlutuantes::instance().fecharTodas();
    co_await std::move(janelas);
  } catch (...) {
    LogLocal::instance().registrarFalha("atualizacao_janelas_nao_fecharam", std::current_exception(), NivelDoLog::erro);
  }
  auto encerramento = _encerrarAntesDaTroca();
  co_await std::move(encerramento);
  try {
    auto bandeja = Bandeja::instance().limpar();
    co_await std::move(bandeja);
  } catch (...) {
    LogLocal::instance().registrarFalha("atualizacao_bandeja_nao_saiu", std::current_exception(), NivelDoLog::erro);
  }
  auto log = LogLocal::instance().esvaziar();
  co_await std::move(log);
  std::fflush(nullptr);
  std::exit(0);
}

base::Tarefa<void> Updater::_abrirDebNoSistema(std::string arquivo) {
  // Only a package whose published digest is known can be checked again before apt.
  if (!sha256DoPronto || sha256DoPronto->empty()) {
    comandoDeInstalacao.reset();
    erro = t("o pacote baixado não foi conferido; toque em Tentar de novo para baixá-lo outra vez");
    fase = UpdateFase::erro;
    notificar();
    co_return;
  }
  comandoDeInstalacao = comandoInstalarDeb(arquivo, *sha256DoPronto);
  GError* falha = nullptr;
  if (!troca_il::lancarDesanexado("xdg-open", {arquivo}, &falha))
    LogLocal::instance().registrar("atualizacao_linux_sem_xdg_open", {{"erro", troca_il::textoDoGError(falha)}},
                                   NivelDoLog::aviso);
  fase = UpdateFase::pronto;
  notificar();
  co_return;
}

base::Tarefa<void> Updater::_encerrarAntesDaTroca() {
  if (!antesDeEncerrar) co_return;
  std::string falhou;
  try {
    auto passo = troca_il::ateOFim(antesDeEncerrar);
    auto comPrazo = base::ateOPrazo(std::move(passo), kPrazoDoEncerramento);
    const std::optional<bool> fim = co_await std::move(comPrazo);
    if (!fim) falhou = "tempo esgotado";
  } catch (const std::exception& e) {
    falhou = e.what();
  } catch (...) {
    falhou = "falha desconhecida";
  }
  if (!falhou.empty())
    LogLocal::instance().registrar("atualizacao_encerramento_incompleto", {{"erro", falhou}}, NivelDoLog::erro);
}

} // namespace zerezi
