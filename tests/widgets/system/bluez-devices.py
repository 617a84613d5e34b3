# Lays adapters and devices into python3-dbusmock's bluez5 mock on the bus DBUS_SYSTEM_BUS_ADDRESS
# names, from a JSON description: {"adapters": [{"name": "hci0", "powered": true}], "devices": [
# {"adapter": "hci0", "address": "AA:BB:CC:DD:EE:01", "name": "Keyboard", "connected": true,
#  "paired": true, "class": 1344, "icon": "input-keyboard", "uuids": [...], "battery": 88,
#  "gatt": [80, 255] | null (never answers)}]}.
import json
import sys

import dbus

MOCK = 'org.freedesktop.DBus.Mock'
bus = dbus.SystemBus()
layout = json.loads(sys.argv[1])
root = dbus.Interface(bus.get_object('org.bluez', '/'), 'org.bluez.Mock')
for adapter in layout.get('adapters', [{'name': 'hci0'}]):
    path = root.AddAdapter(adapter['name'], 'wharfside-test')
    if not adapter.get('powered', True):
        dbus.Interface(bus.get_object('org.bluez', path), MOCK).UpdateProperties(
            'org.bluez.Adapter1', {'Powered': dbus.Boolean(False)})
for device in layout.get('devices', []):
    path = root.AddDevice(device.get('adapter', 'hci0'), device['address'], device['name'])
    mock = dbus.Interface(bus.get_object('org.bluez', path), MOCK)
    properties = {'Connected': dbus.Boolean(device.get('connected', False)),
                  'Paired': dbus.Boolean(device.get('paired', True))}
    if 'class' in device:
        properties['Class'] = dbus.UInt32(device['class'])
    if 'icon' in device:
        properties['Icon'] = dbus.String(device['icon'])
    if 'uuids' in device:
        properties['UUIDs'] = dbus.Array(device['uuids'], signature='s')
    mock.UpdateProperties('org.bluez.Device1', properties)
    if 'battery' in device:
        mock.AddProperties('org.bluez.Battery1', {'Percentage': dbus.Byte(device['battery'])})
    if 'gatt' in device:
        value = device['gatt']
        code = 'time.sleep(4); ret = dbus.ByteArray(b"")' if value is None else f'ret = dbus.ByteArray(bytes({value!r}))'
        mock.AddObject(path + '/service0010/char0011', 'org.bluez.GattCharacteristic1',
                       {'UUID': dbus.String('00002a19-0000-1000-8000-00805f9b34fb'),
                        'Service': dbus.ObjectPath(path + '/service0010')},
                       [('ReadValue', 'a{sv}', 'ay', code)])
print('ready', flush=True)
