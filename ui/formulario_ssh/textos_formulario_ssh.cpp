#include "textos/tabelas.hpp"

namespace zerezi::textos {
namespace {
constexpr Traducao kLinhas[] = {
    {"Conectar por SSH", "Connect over SSH", "Conectar por SSH", "SSH で接続"},
    {"Do ~/.ssh", "From ~/.ssh", "Desde ~/.ssh", "~/.ssh から"},
    {"Porta", "Port", "Puerto", "ポート"},
    {"Senha salva neste aparelho", "Password saved on this device", "Contraseña guardada en este equipo",
     "このデバイスに保存されたパスワード"},
    {"Digite somente para substituir", "Type only to replace it", "Escribe solo para reemplazarla", "置き換えるときだけ入力"},
    {"Chave", "Key", "Clave", "鍵"},
    {"Não usar chave", "Don't use a key", "No usar clave", "鍵を使わない"},
    {"Senha validada fica protegida no cofre deste aparelho. Chaves PEM podem vir do arquivo local ou do cofre da sua conta.",
     "A validated password is kept safe in this device's vault. PEM keys can come from the local file or from your "
     "account's vault.",
     "La contraseña validada queda protegida en el almacén de este equipo. Las claves PEM pueden venir del archivo local o "
     "del almacén de tu cuenta.",
     "確認済みのパスワードはこのデバイスの保管庫で守られます。PEM 鍵はローカルのファイルかアカウントの保管庫から使えます。"},
    {"Teste a conexão antes de conectar. Se alterar os dados, teste novamente.",
     "Test the connection before connecting. If you change the details, test again.",
     "Prueba la conexión antes de conectar. Si cambias los datos, vuelve a probar.",
     "接続する前に接続をテストしてください。内容を変えたら、もう一度テストしてください。"},
    {"Conexão certa. Pode conectar.", "Connection works. You can connect.", "La conexión funciona. Puedes conectar.",
     "接続できます。接続してください。"},
    {"Não foi possível conectar. Revise a configuração.", "Could not connect. Check the settings.",
     "No se pudo conectar. Revisa la configuración.", "接続できませんでした。設定を確認してください。"},
    {"Falta o endereço do servidor.", "The server address is missing.", "Falta la dirección del servidor.",
     "サーバーのアドレスがありません。"},
    {"O endereço não pode ter espaço.", "The address cannot contain spaces.", "La dirección no puede tener espacios.",
     "アドレスに空白は使えません。"},
    {"Falta o usuário.", "The user is missing.", "Falta el usuario.", "ユーザーがありません。"},
    {"A porta precisa ser um número entre 1 e 65535.", "The port must be a number between 1 and 65535.",
     "El puerto debe ser un número entre 1 y 65535.", "ポートは 1 から 65535 までの数字にしてください。"},
    {"Não achei o arquivo de chave: ", "Key file not found: ", "No encontré el archivo de clave: ",
     "鍵ファイルが見つかりません: "},
    {"Escolha o servidor", "Choose the server", "Elige el servidor", "サーバーを選択"},
    {"Lidos do ~/.ssh/config deste computador. Nada conecta sozinho.",
     "Read from this computer's ~/.ssh/config. Nothing connects by itself.",
     "Leídos del ~/.ssh/config de este equipo. Nada se conecta solo.",
     "このコンピューターの ~/.ssh/config から読み込みました。自動では接続しません。"},
    {"Nenhum servidor no config. Dá para escolher só a chave abaixo.",
     "No server in the config. You can choose just the key below.",
     "Ningún servidor en el config. Puedes elegir solo la clave abajo.",
     "config にサーバーはありません。下の鍵だけを選べます。"},
    {"Só a chave", "Key only", "Solo la clave", "鍵だけ"},
    {"chave", "key", "clave", "鍵"},
    {"senha", "password", "contraseña", "パスワード"},
    {"Não achei nada em ~/.ssh nesta máquina.", "Found nothing in ~/.ssh on this machine.",
     "No encontré nada en ~/.ssh en esta máquina.", "このマシンの ~/.ssh には何もありませんでした。"},
};
RegistroDeTabela registro(kLinhas);
} // namespace
} // namespace zerezi::textos
