// Voice notes recorded in the room page: one at a time, announced to the
// room while they run, sent with whatever waits in the compose box when
// they stop, ended by themselves after two minutes, and never left on disk.
#include <chrono>

#include "equipe/telas/sala/anexos_da_sala.hpp"
#include "equipe/telas/sala/estado_da_sala.hpp"
#include "mensagens/telas/gravador_de_voz.hpp"
#include "textos/idioma.hpp"

namespace zerezi {

namespace audio_da_sala_detalhe {

constexpr std::chrono::milliseconds kPresencaDoAudio{3000};
constexpr std::chrono::milliseconds kLimiteDoAudio{120000};

// Every 3 s while the recording runs, the room hears again that it does.
void armarPresenca(EstadoDaSala& e) {
  e.iniciarTemporizador(e._timerPresencaAudio, kPresencaDoAudio, [&e] {
    if (!e.montada() || !e._gravando) return;
    e._avisarDigitando(true);
    armarPresenca(e);
  });
}

} // namespace audio_da_sala_detalhe

namespace audd = audio_da_sala_detalhe;

base::Tarefa<void> EstadoDaSala::_audio(bool cancelar) {
  // A cancel with nothing recording has nothing to throw away.
  if (_ocupadoComAudio || (cancelar && !_gravando)) co_return;
  _ocupadoComAudio = true;
  const Guarda g = guarda();
  // Cleared on every way out, unless the page went with it.
  struct Fim {
    EstadoDaSala* e;
    std::shared_ptr<bool> viva;
    ~Fim() {
      if (viva && *viva) e->_ocupadoComAudio = false;
    }
  } fim{this, g.viva};
  auto viva = [&g] { return g.viva && *g.viva; };
  const bool parando = _gravando;
  try {
    if (!parando) {
      if (!_gravador) _gravador = std::make_unique<GravadorDeVoz>();
      const std::string caminho = novoArquivoDeGravacao("equipe-audio-");
      // Known before the start, so a page closed meanwhile deletes it.
      _caminhoDoAudio = caminho;
      auto iniciar = _gravador->iniciar(caminho);
      co_await std::move(iniciar);
      if (!viva()) co_return;
      _gravando = true;
      mudar();
      _avisarDigitando(true);
      audd::armarPresenca(*this);
      iniciarTemporizador(_timerLimiteAudio, audd::kLimiteDoAudio, [this] {
        if (montada() && _gravando) disparar(_audio(), "encerrar o áudio no limite");
      });
      co_return;
    }
    cancelarTemporizador(_timerLimiteAudio);
    cancelarTemporizador(_timerPresencaAudio);
    _avisarDigitando(false);
    std::string caminho;
    if (_gravador) {
      auto parar = _gravador->parar();
      caminho = co_await std::move(parar);
    }
    if (!viva()) co_return;
    if (caminho.empty() && _caminhoDoAudio) caminho = *_caminhoDoAudio;
    _gravando = false;
    mudar();
    if (caminho.empty()) co_return;
    if (!cancelar) {
      auto anexar = _adicionarArquivo(caminho);
      co_await std::move(anexar);
      if (!viva()) co_return;
      if (!_anexos.empty()) {
        auto enviar = _enviar();
        co_await std::move(enviar);
        if (!viva()) co_return;
      }
    }
    apagarGravacao(caminho);
    if (_caminhoDoAudio == caminho) _caminhoDoAudio.reset();
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (...) {
    if (!viva()) co_return;
    const auto erro = std::current_exception();
    cancelarTemporizador(_timerLimiteAudio);
    cancelarTemporizador(_timerPresencaAudio);
    if (_gravador) _gravador->descartar();
    if (_caminhoDoAudio) apagarGravacao(*_caminhoDoAudio);
    _caminhoDoAudio.reset();
    if (!montada()) co_return;
    if (_gravando) _avisarDigitando(false);
    _gravando = false;
    mudar();
    bool semFonte = false;
    try {
      std::rethrow_exception(erro);
    } catch (const FonteDeAudioIndisponivel&) {
      semFonte = true;
    } catch (...) {
    }
    avisar(semFonte ? std::string(t("Preciso da permissão de microfone.")) : textoDoErroDaEquipe(erro));
  }
}

void EstadoDaSala::_descartarAudio() {
  if (_gravador) {
    try {
      _gravador->descartar();
    } catch (...) {
    }
    _gravador.reset();
  }
  if (_caminhoDoAudio) {
    try {
      apagarGravacao(*_caminhoDoAudio);
    } catch (...) {
    }
    _caminhoDoAudio.reset();
  }
}

} // namespace zerezi
