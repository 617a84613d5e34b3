'''The host name service as the account kit reads it: its pretty and static host names.'''

import dbus

BUS_NAME = 'org.freedesktop.hostname1'
MAIN_OBJ = '/org/freedesktop/hostname1'
MAIN_IFACE = 'org.freedesktop.hostname1'
SYSTEM_BUS = True


def load(mock, parameters):
    mock.AddProperties(MAIN_IFACE, dbus.Dictionary({
        'PrettyHostname': dbus.String(parameters.get('PrettyHostname', '')),
        'Hostname': dbus.String(parameters.get('Hostname', '')),
    }, signature='sv'))
